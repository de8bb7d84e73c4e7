#pragma once
#include <memory>

namespace platform {

template <class T>
class Weak;

// Base of nodes and components. An object is alive until its destruction runs (at the end of
// the frame for destroy(), at once for destroyNow()); its memory stays valid until the frame
// ends, so a pointer taken earlier in the frame never dangles mid-frame. Code that keeps a
// pointer across frames keeps a Weak<T> and asks it.
class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    bool alive() const { return life_ != nullptr; }

protected:
    Object() : life_(std::make_shared<char>(0)) {}
    void endLife() { life_.reset(); }

private:
    template <class T>
    friend class Weak;
    std::shared_ptr<char> life_;
};

// A pointer that turns null when its object is destroyed.
template <class T>
class Weak {
public:
    Weak() = default;
    Weak(T* object) : ptr_(object) {
        if (object) life_ = static_cast<const Object*>(object)->life_;
    }
    T* get() const { return life_.expired() ? nullptr : ptr_; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Weak& o) const { return get() == o.get(); }

private:
    T* ptr_ = nullptr;
    std::weak_ptr<char> life_;
};

}  // namespace platform
