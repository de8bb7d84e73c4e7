#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/MainThread.h"

namespace platform {

// A subscription to a Signal. Disconnecting twice, or after the signal is gone, is harmless.
class Connection {
public:
    Connection() = default;
    Connection(std::weak_ptr<void> slots, void (*remove)(void*, uint64_t), uint64_t id)
        : slots_(std::move(slots)), remove_(remove), id_(id) {}
    void disconnect() {
        if (auto s = slots_.lock()) {
            // Dropping a subscription whose signal is gone is harmless anywhere; editing a
            // live signal's list is main-thread work like the signal's own.
            VI_ASSERT_MAIN_THREAD();
            remove_(s.get(), id_);
        }
        slots_.reset();
    }
    bool connected() const { return !slots_.expired(); }

private:
    std::weak_ptr<void> slots_;
    void (*remove_)(void*, uint64_t) = nullptr;
    uint64_t id_ = 0;
};

// Disconnects when it goes out of scope, so a component that subscribes in awake() and keeps
// the subscription as a member is never called after it is gone.
class ScopedConnection {
public:
    ScopedConnection() = default;
    ScopedConnection(Connection c) : c_(std::move(c)) {}
    ScopedConnection(ScopedConnection&&) = default;
    ScopedConnection& operator=(ScopedConnection&& o) noexcept {
        if (this != &o) {
            c_.disconnect();
            c_ = std::move(o.c_);
        }
        return *this;
    }
    ~ScopedConnection() { c_.disconnect(); }
    void disconnect() { c_.disconnect(); }

private:
    Connection c_;
};

// A list of callbacks run in the order they connected. Main thread only. A slot that is
// disconnected while the signal runs is not called afterwards; one connected while it runs
// waits for the next emit.
template <class... Args>
class Signal {
public:
    Signal() : slots_(std::make_shared<Slots>()) {}
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    Connection connect(std::function<void(Args...)> fn) {
        VI_ASSERT_MAIN_THREAD();
        const uint64_t id = ++slots_->nextId;
        slots_->entries.push_back({id, std::make_shared<std::function<void(Args...)>>(std::move(fn))});
        return Connection(std::weak_ptr<void>(std::static_pointer_cast<void>(slots_)), &Signal::removeSlot, id);
    }

    void emit(Args... args) {
        VI_ASSERT_MAIN_THREAD();
        auto keep = slots_;
        const auto snapshot = keep->entries;
        for (const auto& entry : snapshot) {
            if (!keep->contains(entry.id)) continue;
            (*entry.fn)(args...);
        }
    }

    bool empty() const { return slots_->entries.empty(); }
    void clear() {
        VI_ASSERT_MAIN_THREAD();
        slots_->entries.clear();
    }

private:
    struct Entry {
        uint64_t id;
        std::shared_ptr<std::function<void(Args...)>> fn;
    };
    struct Slots {
        uint64_t nextId = 0;
        std::vector<Entry> entries;
        bool contains(uint64_t id) const {
            for (const auto& e : entries)
                if (e.id == id) return true;
            return false;
        }
    };
    static void removeSlot(void* p, uint64_t id) {
        auto& entries = static_cast<Slots*>(p)->entries;
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            if (it->id == id) {
                entries.erase(it);
                return;
            }
        }
    }
    std::shared_ptr<Slots> slots_;
};

}  // namespace platform
