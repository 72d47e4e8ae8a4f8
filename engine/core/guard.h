#pragma once

// How the engine deals with errors (the one place this is written down):
//
//  * Outside bytes and the outside world (answers, files, bundles, pictures, settings,
//    the network) never throw into the game: readers, loaders and transports return the
//    failure (false with an error text, an outcome such as HttpOutcome, nullptr) and the
//    caller decides. Only ParseStrict, for callers that ask for it, throws JsonError.
//  * Misuse of the engine's own interface (a routine on a destroyed component, a parent
//    below itself, an unknown scene) is logged as an error and does nothing; it is not
//    thrown. Only a call that cannot go on at all aborts (Engine::Current with no engine).
//  * Code the frame calls may throw: component hooks and Invokes, routines and their
//    waits, event-system handlers (clicks, drags...), tween and animator callbacks,
//    animation-event and message handlers, listeners of the engine's events, scene
//    builders, render overlays and presenters, posted main-thread tasks, and every system
//    added with Engine::AddSystem. The frame catches at the smallest unit that called it
//    (GuardedCall): logs "<what> failed: <message>" as an error, ends that one call and
//    goes on with the frame. A routine or tween whose code threw ends; a hook, handler,
//    listener or system is called again the next time. Nothing thrown there reaches
//    Engine::Tick's caller, and the frame's running state is restored whatever happens.

#include <exception>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "engine/core/log.h"

namespace engine {

namespace internal {
template <class What>
std::string DescribeCall(const What& what) {
  if constexpr (std::is_invocable_v<const What&>) {
    return what();  // built only when something failed
  } else {
    return std::string(what);
  }
}
}  // namespace internal

// Runs fn; an exception is logged as "<what> failed: <message>". `what` is a text, or a
// function making it (so a call that goes well builds no text). Returns whether fn
// finished without an exception.
template <class What, class Fn>
bool GuardedCall(const What& what, Fn&& fn) {
  try {
    std::forward<Fn>(fn)();
    return true;
  } catch (const std::exception& e) {
    LogError(internal::DescribeCall(what) + " failed: " + e.what());
  } catch (...) {
    LogError(internal::DescribeCall(what) + " failed");
  }
  return false;
}

// Runs `on_exit` when the scope ends, by return or by exception.
template <class Fn>
class ScopeExit {
 public:
  explicit ScopeExit(Fn fn) : fn_(std::move(fn)) {}
  ~ScopeExit() { fn_(); }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

 private:
  Fn fn_;
};

}  // namespace engine
