/*
 * Runs actions after a number of frames or seconds, starts routines on one shared component, and
 * raises per-frame events. The EXE starters fetch the instance through shared and pass a coroutine
 * to startRoutine; with no instance they return an empty handle, so Inst or Init has to come
 * first. callRoutine finds a method by reflection, invokes it and hands the routine it returns to
 * the given starter. Event lists are replaced as a whole, so a raise walks a list that no other
 * thread changes.
 */
#include "unreferenced/RoutineWrapper.h"

#include <exception>

#include "platform/Engine.h"
#include "platform/Node.h"

platform::Weak<RoutineWrapper> RoutineWrapper::_inst;

std::uint64_t RoutineWrapper::Event::subscribe(Handler handler) {
    const std::uint64_t id = next_.fetch_add(1);
    std::shared_ptr<const List> current = handlers_.load();
    std::shared_ptr<const List> replaced;
    do {
        // The handler is copied, not moved, because a failed exchange loads the newer list into
        // current and the copy has to be built again from it. Readers that hold the old list see
        // it unchanged.
        auto copy = std::make_shared<List>(*current);
        copy->emplace_back(id, handler);
        replaced = std::move(copy);
    } while (!handlers_.compare_exchange_weak(current, replaced));
    return id;
}

bool RoutineWrapper::Event::unsubscribe(std::uint64_t id) {
    std::shared_ptr<const List> current = handlers_.load();
    while (true) {
        auto copy = std::make_shared<List>();
        bool found = false;
        for (const auto& entry : *current) {
            if (entry.first == id) found = true;
            else copy->push_back(entry);
        }
        // An unknown id returns before any exchange, so the list stays the same object.
        if (!found) return false;
        std::shared_ptr<const List> replaced = std::move(copy);
        if (handlers_.compare_exchange_weak(current, replaced)) return true;
    }
}

bool RoutineWrapper::Event::empty() const { return handlers_.load()->empty(); }

void RoutineWrapper::Event::raise() const {
    // Holding the pointer keeps this list alive through the loop. A handler added during a raise
    // first runs at the next one, and one removed during it still runs this time.
    const std::shared_ptr<const List> list = handlers_.load();
    for (const auto& entry : *list) entry.second();
}

RoutineWrapper& RoutineWrapper::Inst() {
    if (RoutineWrapper* shared = _inst.get()) return *shared;
    platform::Node& node = platform::createNode("RoutineWrapper");
    node.persistAcrossScenes();
    RoutineWrapper& made = node.addComponent<RoutineWrapper>();
    _inst = &made;
    return made;
}

void RoutineWrapper::Init() { _inst = this; }

platform::Routine RoutineWrapper::ExeDelay(int frames, std::function<void()> ev) {
    // With frames at 2 the loop waits for two frame ends and then calls ev. ev is a by-value
    // parameter, so the coroutine keeps its own copy across the waits.
    int counter = 0;
    while (counter < frames) {
        co_await platform::EndOfFrame{};
        ++counter;
    }
    ev();
}

platform::Routine RoutineWrapper::ExeDelayS(float sec, std::function<void()> ev) {
    co_await platform::seconds(sec);
    ev();
}

RoutineWrapper* RoutineWrapper::shared(const char* caller) {
    if (RoutineWrapper* set = _inst.get()) return set;
    platform::engineLog(platform::LogType::Error,
                        std::string("RoutineWrapper.") + caller + ": no shared instance (Inst or Init sets it); nothing started");
    return nullptr;
}

platform::RoutineHandle RoutineWrapper::EXES(float sec, std::function<void()> ev) {
    RoutineWrapper* set = shared("EXES");
    return set ? set->startRoutine(set->ExeDelayS(sec, std::move(ev))) : platform::RoutineHandle();
}

platform::RoutineHandle RoutineWrapper::EXEF(int frames, std::function<void()> ev) {
    RoutineWrapper* set = shared("EXEF");
    return set ? set->startRoutine(set->ExeDelay(frames, std::move(ev))) : platform::RoutineHandle();
}

platform::RoutineHandle RoutineWrapper::EXEE(const std::function<platform::Routine()>& ien) {
    RoutineWrapper* set = shared("EXEE");
    // ien is called only once an instance is known, so without one no routine is built.
    return set ? set->startRoutine(ien()) : platform::RoutineHandle();
}

platform::RoutineHandle RoutineWrapper::EXEE(const std::function<platform::Routine(std::vector<Value>)>& ien,
                                             std::vector<Value> p) {
    RoutineWrapper* set = shared("EXEE");
    return set ? set->startRoutine(ien(std::move(p))) : platform::RoutineHandle();
}

platform::RoutineHandle RoutineWrapper::callRoutine(const platform::reflection::TypeInfo& t, const std::string& FuncName,
                                                    const Value& inst, const std::optional<std::vector<Value>>& p,
                                                    const Starter& starter) {
    const platform::reflection::MethodInfo* method = nullptr;
    // An absent p takes the first method of that name whatever its parameters, whereas an empty p
    // looks for one with an empty list of argument kinds.
    if (p) {
        std::vector<const platform::reflection::TypeInfo*> kinds;
        for (const Value& element : *p) {
            // An element without value has no type to look the method up by.
            if (element.isNull()) {
                platform::engineLog(platform::LogType::Log,
                                    "can`t find method " + FuncName + " with give params: an argument has no value");
                return {};
            }
            kinds.push_back(element.type());
        }
        method = t.findMethod(FuncName, kinds);
    } else {
        const auto named = t.findMethods(FuncName);
        if (!named.empty()) method = named.front();
    }
    if (!method) {
        platform::engineLog(platform::LogType::Log, "can`t find method " + FuncName + " with give params");
        return {};
    }
    // Checked before the call, so a method whose routine could not be started is not run at all.
    if (!starter) {
        platform::engineLog(platform::LogType::Log, "no routine starter found on " + t.fullName());
        return {};
    }
    try {
        Value result = method->invoke(inst, p ? *p : std::vector<Value>());
        platform::Routine* routine = result.getMutable<platform::Routine>();
        if (!routine) {
            platform::engineLog(platform::LogType::Log, FuncName + " gave no routine to start");
            return {};
        }
        return starter(std::move(*routine));
    } catch (const std::exception& failure) {
        platform::engineLog(platform::LogType::Exception, failure.what());
        return {};
    }
}

void RoutineWrapper::update() {
    if (!OnPerFrame.empty()) OnPerFrame.raise();
}

void RoutineWrapper::fixedTick() {
    if (!OnFixedPerFrame.empty()) OnFixedPerFrame.raise();
}
