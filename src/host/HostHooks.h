#pragma once
#include <functional>

#include "platform/Component.h"
#include "platform/Node.h"

// What the host layer's helpers need of the persistent host, without knowing its class: the
// host installs these at its one-time initialisation (the current scene's name is
// QorVar::currentSceneName). Unset, the helpers behave as when there is no host.
namespace HostHooks {

// The host component, on which work that must survive a scene change runs.
inline std::function<platform::Component*()> host;
// The host's parking element for pooled list rows between visits of their scene.
inline std::function<platform::Node*()> cacheObjRoot;

inline platform::Component* Host() { return host ? host() : nullptr; }
inline platform::Node* CacheObjRoot() { return cacheObjRoot ? cacheObjRoot() : nullptr; }

}  // namespace HostHooks
