#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/Component.h"
#include "platform/EngineLog.h"
#include "platform/Object.h"
#include "platform/Reflection.h"
#include "platform/Routine.h"

// Lets code that sits on no scene object run an action some frames or seconds later and start
// routines that the frame loop resumes (one built by a method found by its name, for example),
// and raises an event every frame and one at every fixed tick. One instance serves the process:
// `Inst` makes it on a node of its own that survives scene loads.
class RoutineWrapper : public platform::Component {
public:
    using Value = platform::reflection::Value;

    // An event without arguments. Handlers are added and removed from any thread: the list is
    // replaced as a whole by compare-and-swap, retried until it succeeds; raising it reads the
    // list of the moment.
    class Event {
    public:
        using Handler = std::function<void()>;
        // Adds a handler; the number identifies it for unsubscribe.
        std::uint64_t subscribe(Handler handler);
        // Removes the handler; false when it is not there.
        bool unsubscribe(std::uint64_t id);
        bool empty() const;
        void raise() const;

    private:
        using List = std::vector<std::pair<std::uint64_t, Handler>>;
        std::atomic<std::shared_ptr<const List>> handlers_{std::make_shared<const List>()};
        std::atomic<std::uint64_t> next_{1};
    };

    static platform::Weak<RoutineWrapper> _inst;
    Event OnPerFrame;       // raised every frame
    Event OnFixedPerFrame;  // raised at every fixed tick

    // The shared instance; made on a new persistent node named "RoutineWrapper" when there is
    // none or its node was destroyed.
    static RoutineWrapper& Inst();
    // Makes this instance the shared one.
    void Init();

    // Runs ev after frames end-of-frame waits; at once (when started) with frames 0 or less.
    platform::Routine ExeDelay(int frames, std::function<void()> ev);
    // Runs ev after sec seconds of the engine's timed wait.
    platform::Routine ExeDelayS(float sec, std::function<void()> ev);

    // The four starters run on the shared instance that Inst or Init has set and never make
    // one: without it they log an error and start nothing.
    static platform::RoutineHandle EXES(float sec, std::function<void()> ev);
    static platform::RoutineHandle EXEF(int frames, std::function<void()> ev);
    static platform::RoutineHandle EXEE(const std::function<platform::Routine()>& ien);
    static platform::RoutineHandle EXEE(const std::function<platform::Routine(std::vector<Value>)>& ien,
                                        std::vector<Value> p);

    // Calls the method FuncName of t on inst (found by name, and by the kinds of p's elements
    // when p is given) and starts the routine it returns on inst. A missing method, an element
    // of p without value, an inst that cannot run routines, or a call that fails is logged
    // through the engine log and starts nothing.
    template <class T>
    static platform::RoutineHandle ReflectCallRoutine(const platform::reflection::TypeInfo& t, const std::string& FuncName,
                                                      T* inst, const std::optional<std::vector<Value>>& p = std::nullopt) {
        if constexpr (std::is_base_of_v<platform::Component, T>) {
            return callRoutine(t, FuncName, inst ? Value::alias(std::shared_ptr<const void>(), *inst) : Value(), p,
                               [inst](platform::Routine routine) { return inst->startRoutine(std::move(routine)); });
        } else {
            return callRoutine(t, FuncName, inst ? Value::alias(std::shared_ptr<const void>(), *inst) : Value(), p, {});
        }
    }

protected:
    void update() override;
    void fixedTick() override;

private:
    // The shared instance when one is set and alive; otherwise logs that caller found none.
    static RoutineWrapper* shared(const char* caller);
    using Starter = std::function<platform::RoutineHandle(platform::Routine)>;
    static platform::RoutineHandle callRoutine(const platform::reflection::TypeInfo& t, const std::string& FuncName,
                                               const Value& inst, const std::optional<std::vector<Value>>& p,
                                               const Starter& starter);
};
