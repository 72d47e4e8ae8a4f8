/*
 * Runs timed changes of values, transforms and opacity. The factory methods build a shared state
 * whose begin reads the start value and whose apply writes the eased one; Add stamps it with the
 * clock and queues it, and Update moves each queued state on through Step. Handles hold weak
 * pointers to the same state, so their setters and Kill act on it directly. Ending a tween only
 * sets its done flag, and Update removes finished states after its loop, which lets callbacks
 * start or kill tweens freely.
 */
#include "engine/anim/tween.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animation_system.h"
#include "engine/anim/message_handlers.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/guard.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"

namespace engine {
namespace internal {

// Everything one tween knows, shared by the runner's lists and, weakly, by its handles. Each has_
// flag tells an object that was never set from one that was set and has since been destroyed: the
// first puts no limit on the tween, the second ends it.
struct TweenState {
  uint64_t serial = 0;
  std::string id;
  bool has_target = false;
  Ref<GameObject> target;
  bool has_guard = false;
  Ref<Component> guard;
  bool has_owner = false;  // the object whose transform it writes
  Ref<GameObject> owner;

  float duration = 0;
  float delay = 0;
  bool delay_every_loop = false;
  Ease ease = kDefaultEase;
  int loops = 1;
  LoopType loop_type = LoopType::kRestart;
  bool unscaled = false;

  std::function<void()> begin;  // reads the start value
  // fraction is the eased position and may leave 0..1; progress is the plain share of the pass
  // that has run, and is 1 only at its end.
  std::function<void(const TweenState&, float fraction, float progress)> apply;
  std::function<void()> on_start, on_step, on_loop, on_complete;
  bool has_message = false;
  Ref<GameObject> message_receiver;
  std::string message;

  // Timed like the routine waits: on the runner's clock (the engine's frame clock), the
  // current pass (its delay, then its run) began at pass_start and ends once the clock
  // reaches pass_start + delay + duration, so a tween and a wait of the same length
  // started together end in the same frame at any frame rate.
  TweenRunner* runner = nullptr;
  double pass_start = 0;
  // Meaningful only while paused; read from the same clock that pass_start is on.
  double paused_at = 0;
  int pass = 0;  // passes completed
  bool started = false;
  bool done = false;
  bool paused = false;

  bool Alive() const {
    return (!has_target || target) && (!has_guard || guard) && (!has_owner || owner);
  }
};

}  // namespace internal

namespace {

using internal::TweenState;

// A pass may end this many times in one update (a zero-length looping tween
// otherwise spins for ever).
constexpr int kMaxPassesPerUpdate = 64;
// The largest float below 1.
constexpr float kJustBelowOne = 0.99999994f;

// Exactly b at the end: a + (b - a) * 1 can miss it in single precision.
float Mix(float a, float b, float f) { return f == 1.0f ? b : a + (b - a) * f; }
Vector3 Mix(Vector3 a, Vector3 b, float f) {
  return {Mix(a.x, b.x, f), Mix(a.y, b.y, f), Mix(a.z, b.z, f)};
}
Color Mix(Color a, Color b, float f) {
  return {Mix(a.r, b.r, f), Mix(a.g, b.g, f), Mix(a.b, b.b, f), Mix(a.a, b.a, f)};
}

// Uses the number of passes already completed. In a yoyo's second pass, progress 0.25 is evaluated
// at 0.75. In an incremental linear tween's third pass, progress 0.5 gives 2 + 0.5, so a tween
// from 0 to 10 stands at 25.
float Fraction(const TweenState& s, float progress) {
  switch (s.loop_type) {
    case LoopType::kRestart:
      return Evaluate(s.ease, progress);
    case LoopType::kYoyo:
      return s.pass % 2 == 1 ? Evaluate(s.ease, 1.0f - progress) : Evaluate(s.ease, progress);
    case LoopType::kIncremental:
      return static_cast<float>(s.pass) + Evaluate(s.ease, progress);
  }
  return Evaluate(s.ease, progress);
}

// False when the tween ended (killed, or its target died) inside a callback.
bool Call(TweenState& s, const std::function<void()>& callback) {
  if (callback) {
    std::function<void()> copy = callback;  // the callback may replace itself
    copy();
  }
  return !s.done && s.Alive();
}

void CallCompletion(TweenState& s) {
  if (s.on_complete) {
    std::function<void()> copy = s.on_complete;
    copy();
  }
  // Tested after on_complete has run, since that callback may have destroyed the receiver.
  if (s.has_message && s.message_receiver) {
    GameObject* receiver = s.message_receiver.get();
    if (!SendMessage(*receiver, s.message, 0)) {
      LogWarning("Tween completion: no handler \"" + s.message + "\" on \"" + receiver->name() +
                 "\"");
    }
  }
}

void Finish(TweenState& s) {
  // Marked before the callbacks run, so a completion that kills this same tween finds it done and
  // does not complete it twice.
  s.done = true;
  CallCompletion(s);
}

// An endless loop that starts over (not a yoyo) completes at the end of every
// pass; the completion typically resets what the pass moved.
bool CompletesEveryPass(const TweenState& s) {
  // Step never reaches Finish for an endless tween, so this is the only way its completion is
  // called there.
  return s.loops == kInfiniteLoops && s.loop_type != LoopType::kYoyo;
}

// Runs once per tween, when the first delay is over, so the start value is the one current at that
// moment and not at creation. Later passes reuse it.
void Begin(TweenState& s) {
  s.started = true;
  if (s.begin) s.begin();
}

// Brings one tween up to the time now, running as many passes as fit. With pass_start 10, delay
// 0.5 and duration 1, the run lasts from 10.5 to 11.5. At 11 progress is 0.5; at 11.7 the pass
// ends with progress 1, and a following pass without a delay starts at 11.5 and is already 0.2 in.
void Step(TweenState& s, double now) {
  if (s.done) return;
  // A tween whose object is gone ends silently, with no completion. This comes before the pause
  // test, so a paused tween ends this way too.
  if (!s.Alive()) {
    s.done = true;
    return;
  }
  if (s.paused) return;
  for (int passes = 0;;) {
    double delay = (s.pass == 0 || s.delay_every_loop) ? s.delay : 0;
    double run_start = s.pass_start + delay;
    // A pass begins once time runs into it (an instant one at once).
    if (now < run_start || (now == run_start && s.duration > 0)) return;
    if (!s.started) {
      Begin(s);
      if (!Call(s, s.on_start)) return;
    }
    double pass_end = run_start + s.duration;
    // A zero duration always counts as ended once the run has started, so the division below never
    // sees 0.
    bool ends = now >= pass_end;
    float progress = 1.0f;
    if (!ends) {
      // Short of the end, even where the ratio rounds up to 1 in single precision.
      progress = std::min(static_cast<float>((now - run_start) / s.duration), kJustBelowOne);
    }
    // The value is written before on_step runs, so the callback sees this update's result.
    if (s.apply) s.apply(s, Fraction(s, progress), progress);
    if (!Call(s, s.on_step)) return;
    if (!ends) return;

    // Counted only after apply, because Fraction needs the index of the pass that is ending;
    // on_loop then sees the new count.
    ++s.pass;
    // The next pass starts where this one should have ended, not at now, so late frames do not add
    // up to drift.
    s.pass_start = pass_end;
    if (!Call(s, s.on_loop)) return;
    if (s.loops != kInfiniteLoops && s.pass >= s.loops) {
      Finish(s);
      return;
    }
    if (CompletesEveryPass(s)) {
      CallCompletion(s);
      if (s.done || !s.Alive()) return;
    }
    // The next pass begins with the next update unless time is left over.
    if (now <= pass_end || ++passes >= kMaxPassesPerUpdate) return;
  }
}

// Jumps to the final value and completes, skipping any delay left and without calling on_start,
// on_step or on_loop.
void Complete(TweenState& s) {
  if (s.done) return;
  if (!s.Alive()) {
    s.done = true;
    return;
  }
  // Without this a tween killed during its delay would apply an end value computed from a start it
  // never read.
  if (!s.started) Begin(s);
  // Fraction must see the last pass. A yoyo of 2 loops then ends back at its start value, and an
  // incremental tween of 3 loops ends at 2 + 1 = 3 spans. An endless tween ends the pass it is in.
  if (s.loops != kInfiniteLoops) s.pass = std::max(s.loops - 1, 0);
  if (s.apply) s.apply(s, Fraction(s, 1.0f), 1.0f);
  Finish(s);
}

}  // namespace

// --- Tween handle ---

bool Tween::is_active() const {
  // A paused tween, or one still in its delay, counts as active.
  auto s = Lock();
  return s && !s->done && s->Alive();
}

bool Tween::is_paused() const {
  auto s = Lock();
  return s && s->paused;
}

int Tween::completed_loops() const {
  auto s = Lock();
  return s ? s->pass : 0;
}

float Tween::elapsed() const {
  auto s = Lock();
  if (!s) return 0;
  // Time into the current pass, delay included; it starts again from zero with each pass and
  // stands still during a pause.
  double now = s->paused ? s->paused_at : s->runner->Now(s->unscaled);
  return static_cast<float>(std::max(now - s->pass_start, 0.0));
}

const std::string& Tween::id() const {
  // Gives a handle whose tween is gone something to return a reference to.
  static const std::string kEmpty;
  auto s = Lock();
  return s ? s->id : kEmpty;
}

GameObject* Tween::target() const {
  auto s = Lock();
  return s ? s->target.get() : nullptr;
}

// Like the other setters, does nothing once the tween is gone and still returns the handle, so a
// chain of calls needs no checks.
Tween& Tween::SetId(std::string id) {
  if (auto s = Lock()) s->id = std::move(id);
  return *this;
}

// The target is what KillTarget looks for, and its death ends the tween; null removes that tie.
// The owner of a transform tween is kept apart, so changing the target cannot leave it writing to
// a destroyed transform.
Tween& Tween::SetTarget(GameObject* target) {
  if (auto s = Lock()) {
    s->has_target = target != nullptr;
    s->target = target;
  }
  return *this;
}

Tween& Tween::SetGuard(Component* guard) {
  // There is one guard per tween, so this replaces the one Fade sets for its alpha owner.
  if (auto s = Lock()) {
    s->has_guard = guard != nullptr;
    s->guard = guard;
  }
  return *this;
}

Tween& Tween::SetDelay(float seconds, bool every_loop) {
  if (auto s = Lock()) {
    // Negative and NaN delays become 0. The delay is counted from pass_start, so changing it
    // during a pass that uses it moves that pass's run.
    s->delay = seconds > 0 ? seconds : 0;
    s->delay_every_loop = every_loop;
  }
  return *this;
}

Tween& Tween::SetEase(Ease ease) {
  if (auto s = Lock()) s->ease = ease;
  return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
  if (auto s = Lock()) {
    // Apart from the endless value, anything below 1 means one pass.
    s->loops = loops == kInfiniteLoops ? kInfiniteLoops : std::max(loops, 1);
    s->loop_type = type;
  }
  return *this;
}

Tween& Tween::SetUnscaledTime(bool unscaled) {
  auto s = Lock();
  if (s && s->unscaled != unscaled) {
    // Same time into the pass, on the other clock.
    double into = s->runner->Now(s->unscaled) - s->pass_start;
    s->unscaled = unscaled;
    // With 2 seconds run on a clock at 10 and the other clock at 50, pass_start goes from 8 to 48.
    s->pass_start = s->runner->Now(unscaled) - into;
  }
  return *this;
}

Tween& Tween::OnStart(std::function<void()> callback) {
  if (auto s = Lock()) s->on_start = std::move(callback);
  return *this;
}

Tween& Tween::OnStep(std::function<void()> callback) {
  if (auto s = Lock()) s->on_step = std::move(callback);
  return *this;
}

Tween& Tween::OnLoop(std::function<void()> callback) {
  if (auto s = Lock()) s->on_loop = std::move(callback);
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
  if (auto s = Lock()) s->on_complete = std::move(callback);
  return *this;
}

Tween& Tween::OnCompleteMessage(GameObject* receiver, std::string handler) {
  if (auto s = Lock()) {
    // A null receiver or an empty name turns the message off. It is separate from on_complete, and
    // a tween may use both.
    s->has_message = receiver != nullptr && !handler.empty();
    s->message_receiver = receiver;
    s->message = std::move(handler);
  }
  return *this;
}

void Tween::Pause() {
  auto s = Lock();
  // A second Pause must not move paused_at, or Play would count the time between the two as run.
  if (!s || s->paused) return;
  s->paused = true;
  s->paused_at = s->runner->Now(s->unscaled);
}

// Moves pass_start forward by the length of the pause: started at 8, paused at 10 and resumed at
// 13, the pass now starts at 11 and is still 2 seconds in.
void Tween::Play() {
  auto s = Lock();
  if (!s || !s->paused) return;
  s->paused = false;
  // The time spent paused does not count.
  s->pass_start += s->runner->Now(s->unscaled) - s->paused_at;
}

void Tween::Kill(bool complete) {
  auto s = Lock();
  if (!s) return;
  if (complete) {
    Complete(*s);
  } else {
    // No callback runs and the value stays where the last step left it. The state remains listed
    // until the next Update.
    s->done = true;
  }
}

// --- Runner ---

TweenRunner::TweenRunner() = default;
TweenRunner::~TweenRunner() = default;

TweenRunner& TweenRunner::Current() { return AnimationSystem::Current().tweens(); }

double TweenRunner::Now(bool unscaled) const {
  // A clock that is set takes precedence over the runner's own sums.
  if (clock_) return unscaled ? clock_->unscaled_time() : clock_->time();
  return unscaled ? unscaled_time_ : time_;
}

// Puts a new tween on the scaled clock, starting now. Nothing is applied before a later Update,
// even for a zero duration, so the caller can still chain setters. During an Update the tween goes
// to added_, which keeps tweens_ from growing under the loop.
Tween TweenRunner::Add(std::shared_ptr<TweenState> state) {
  state->serial = next_serial_++;
  state->runner = this;
  state->pass_start = Now(false);
  Tween handle{std::weak_ptr<TweenState>(state)};
  (updating_ ? added_ : tweens_).push_back(std::move(state));
  return handle;
}

// The start value is given, so there is no begin. With no target either, the tween runs until it
// finishes or is killed, unless the caller ties it to an object.
template <class T>
Tween TweenRunner::Lerped(T from, T to, float duration, std::function<void(T)> on_value) {
  auto s = std::make_shared<TweenState>();
  s->duration = std::max(duration, 0.0f);
  s->apply = [from, to, on_value = std::move(on_value)](const TweenState&, float f, float) {
    if (on_value) on_value(Mix(from, to, f));
  };
  return Add(std::move(s));
}

Tween TweenRunner::Value(float from, float to, float duration,
                         std::function<void(float)> on_value) {
  return Lerped<float>(from, to, duration, std::move(on_value));
}

Tween TweenRunner::Value(Vector3 from, Vector3 to, float duration,
                         std::function<void(Vector3)> on_value) {
  return Lerped<Vector3>(from, to, duration, std::move(on_value));
}

Tween TweenRunner::Value(Color from, Color to, float duration,
                         std::function<void(Color)> on_value) {
  return Lerped<Color>(from, to, duration, std::move(on_value));
}

namespace {

Random& ShakeRandom() {
  if (Engine* engine = Engine::CurrentOrNull()) return engine->random();
  // Static, so the sequence carries on from call to call when there is no engine.
  static Random detached;
  return detached;
}

// A tween of one Vector3 of a transform: read at the start, eased towards the end
// that `end` computes from the start value.
std::shared_ptr<TweenState> VectorTween(Transform& transform, float duration,
                                        std::function<Vector3(const Transform&)> read,
                                        std::function<void(Transform&, Vector3)> write,
                                        std::function<Vector3(Vector3)> end) {
  auto s = std::make_shared<TweenState>();
  s->duration = std::max(duration, 0.0f);
  s->has_target = true;
  s->target = &transform.game_object();
  s->has_owner = true;
  s->owner = &transform.game_object();
  struct Span {
    Vector3 from, to;
  };
  // Shared because begin fills it in and apply, a separate closure, reads it.
  auto span = std::make_shared<Span>();
  Transform* t = &transform;
  s->begin = [t, span, read = std::move(read), end = std::move(end)] {
    span->from = read(*t);
    span->to = end(span->from);
  };
  // Only called while the owner lives, so the transform is still there.
  s->apply = [t, span, write = std::move(write)](const TweenState&, float f, float) {
    write(*t, Mix(span->from, span->to, f));
  };
  return s;
}

}  // namespace

Tween TweenRunner::Move(Transform& transform, Vector3 to, float duration) {
  return Add(VectorTween(
      transform, duration, [](const Transform& t) { return t.position(); },
      [](Transform& t, Vector3 v) { t.SetPosition(v); }, [to](Vector3) { return to; }));
}

Tween TweenRunner::MoveLocal(Transform& transform, Vector3 to, float duration) {
  return Add(VectorTween(
      transform, duration, [](const Transform& t) { return t.local_position(); },
      [](Transform& t, Vector3 v) { t.SetLocalPosition(v); }, [to](Vector3) { return to; }));
}

// The end is fixed once, from the local position found when the run begins, so other moves made
// during the delay are included.
Tween TweenRunner::MoveBy(Transform& transform, Vector3 offset, float duration) {
  return Add(VectorTween(
      transform, duration, [](const Transform& t) { return t.local_position(); },
      [](Transform& t, Vector3 v) { t.SetLocalPosition(v); },
      [offset](Vector3 from) { return from + offset; }));
}

Tween TweenRunner::Scale(Transform& transform, Vector3 to, float duration) {
  return Add(VectorTween(
      transform, duration, [](const Transform& t) { return t.local_scale(); },
      [](Transform& t, Vector3 v) { t.SetLocalScale(v); }, [to](Vector3) { return to; }));
}

// The factor is applied once to the scale read at the start, not to each later value.
Tween TweenRunner::ScaleBy(Transform& transform, Vector3 factor, float duration) {
  return Add(VectorTween(
      transform, duration, [](const Transform& t) { return t.local_scale(); },
      [](Transform& t, Vector3 v) { t.SetLocalScale(v); },
      [factor](Vector3 from) { return Vector3::Scale(from, factor); }));
}

// The angle travels in x, with y and z unused. Degrees are mixed as plain numbers, so going from
// 350 to 10 passes through 180 and does not take the short way round.
Tween TweenRunner::Rotate(Transform& transform, float to_degrees, float duration) {
  return Add(VectorTween(
      transform, duration,
      [](const Transform& t) {
        return Vector3{t.local_rotation(), 0, 0};
      },
      [](Transform& t, Vector3 v) { t.SetLocalRotation(v.x); },
      [to_degrees](Vector3) {
        return Vector3{to_degrees, 0, 0};
      }));
}

// Adds fresh noise to the starting angle at each step, within a range that shrinks over the pass.
// With strength 10 and linear easing, progress 0.25 leaves a decay of 0.75, so the offset stays
// within 7.5 degrees. Killed without completion, it leaves the last shaken angle.
Tween TweenRunner::ShakeRotation(Transform& transform, float strength_degrees, float duration) {
  auto s = std::make_shared<TweenState>();
  s->duration = std::max(duration, 0.0f);
  // Replaces the default curve so that the shake dies down evenly; SetEase can still change it.
  s->ease = Ease::kLinear;
  s->has_target = true;
  s->target = &transform.game_object();
  s->has_owner = true;
  s->owner = &transform.game_object();
  auto start = std::make_shared<float>(0.0f);
  Transform* t = &transform;
  s->begin = [t, start] { *start = t->local_rotation(); };
  s->apply = [t, start, strength_degrees](const TweenState& state, float, float p) {
    float decay = 1.0f - Evaluate(state.ease, p);
    // Puts back the exact starting angle. An ease that overshoots 1 makes decay negative and also
    // lands here.
    if (p >= 1.0f || decay <= 0) {
      t->SetLocalRotation(*start);
      return;
    }
    // The engine's generator, so a seeded test sees the same shake everywhere.
    float noise = ShakeRandom().Range(-strength_degrees, strength_degrees);
    t->SetLocalRotation(*start + noise * decay);
  };
  return Add(std::move(s));
}

Tween TweenRunner::Fade(GameObject* target, AlphaTarget alpha, float to, float duration) {
  auto s = std::make_shared<TweenState>();
  s->duration = std::max(duration, 0.0f);
  s->has_target = target != nullptr;
  s->target = target;
  // The alpha's owner can be destroyed while the target object lives on, so it is watched
  // separately.
  if (alpha.has_owner) {
    s->has_guard = true;
    s->guard = alpha.owner;
  }
  auto shared_alpha = std::make_shared<AlphaTarget>(std::move(alpha));
  auto from = std::make_shared<float>(1.0f);
  s->begin = [shared_alpha, from] { *from = shared_alpha->Get(); };
  s->apply = [shared_alpha, from, to](const TweenState&, float f, float) {
    shared_alpha->Set(Mix(*from, to, f));
  };
  return Add(std::move(s));
}

Tween TweenRunner::Fade(GameObject& target, float to, float duration) {
  AlphaTarget alpha = ResolveAlphaTarget(target);
  // Only a warning: the tween is still added and the caller still gets a handle.
  if (!alpha) LogWarning("Fade: \"" + target.name() + "\" has nothing to fade");
  return Fade(&target, std::move(alpha), to, duration);
}

namespace {

template <class Pred>
int KillWhere(std::vector<std::shared_ptr<TweenState>>& a,
              std::vector<std::shared_ptr<TweenState>>& b, bool complete, Pred pred) {
  // Collect first: completions may start or kill other tweens.
  std::vector<std::shared_ptr<TweenState>> hit;
  for (auto* list : {&a, &b}) {
    for (const auto& s : *list) {
      if (!s->done && pred(*s)) hit.push_back(s);
    }
  }
  int count = 0;
  for (const auto& s : hit) {
    // An earlier completion may already have ended this one, so it is neither ended again nor
    // counted: if the first of two matches kills the second, the result is 1. Tweens started by a
    // completion are not in hit and survive.
    if (s->done) continue;
    ++count;
    if (complete) {
      Complete(*s);
    } else {
      // Flagged and not erased, because Update may be walking the list at this moment.
      s->done = true;
    }
  }
  return count;
}

}  // namespace

int TweenRunner::Kill(std::string_view id, bool complete) {
  return KillWhere(tweens_, added_, complete, [id](const TweenState& s) { return s.id == id; });
}

int TweenRunner::KillTarget(const GameObject* target, bool complete) {
  if (!target) return 0;
  return KillWhere(tweens_, added_, complete, [target](const TweenState& s) {
    // Compares the target, not the owner, so a transform tween given another target is found under
    // that one.
    return s.has_target && s.target.get() == target;
  });
}

int TweenRunner::Kill(const GameObject* target, std::string_view id, bool complete) {
  if (!target) return 0;
  return KillWhere(tweens_, added_, complete, [target, id](const TweenState& s) {
    return s.has_target && s.target.get() == target && s.id == id;
  });
}

int TweenRunner::KillAll(bool complete) {
  return KillWhere(tweens_, added_, complete, [](const TweenState&) { return true; });
}

bool TweenRunner::IsTweening(std::string_view id) const {
  // Both lists count, since a callback may ask about a tween added earlier in the same update.
  // Ended tweens can still be listed, hence the checks.
  for (auto* list : {&tweens_, &added_}) {
    for (const auto& s : *list) {
      if (!s->done && s->Alive() && s->id == id) return true;
    }
  }
  return false;
}

bool TweenRunner::IsTweening(const GameObject* target) const {
  if (!target) return false;
  for (auto* list : {&tweens_, &added_}) {
    for (const auto& s : *list) {
      if (!s->done && s->Alive() && s->has_target && s->target.get() == target) return true;
    }
  }
  return false;
}

size_t TweenRunner::active_count() const {
  size_t count = 0;
  for (auto* list : {&tweens_, &added_}) {
    for (const auto& s : *list) {
      if (!s->done && s->Alive()) ++count;
    }
  }
  return count;
}

void TweenRunner::Update(float delta_seconds, float unscaled_delta_seconds) {
  // A nested call returns before the clocks are touched, so no time is counted twice.
  if (updating_) return;  // a callback stepping the runner again
  // The same sums as the frame clock's, for a runner that has none.
  time_ += delta_seconds > 0 ? delta_seconds : 0;
  unscaled_time_ += unscaled_delta_seconds > 0 ? unscaled_delta_seconds : 0;
  updating_ = true;
  // Both clocks are read once, so tweens sharing a clock step to the same instant whatever the
  // callbacks do.
  const double now = Now(false);
  const double unscaled_now = Now(true);
  for (size_t i = 0; i < tweens_.size(); ++i) {
    std::shared_ptr<TweenState> s = tweens_[i];  // survives a KillAll/clear in a callback
    // A callback that throws ends its own tween only.
    bool ok = GuardedCall(
        [&s] { return s->id.empty() ? std::string("Tween") : "Tween \"" + s->id + "\""; },
        [&] { Step(*s, s->unscaled ? unscaled_now : now); });
    // Ended without completion, and swept out below like any other finished tween.
    if (!ok) s->done = true;
  }
  updating_ = false;
  std::erase_if(tweens_, [](const std::shared_ptr<TweenState>& s) { return s->done; });
  // Tweens added during the loop join at the end, in order of creation, unless already killed.
  // They are first stepped by the next Update, but their time has run since Add.
  for (auto& s : added_) {
    if (!s->done) tweens_.push_back(std::move(s));
  }
  added_.clear();
}

}  // namespace engine
