#include "platform/engine/routine.h"

#include <algorithm>

#include "platform/engine/behaviour.h"
#include "platform/engine/guarded.h"
#include "platform/engine/time.h"

namespace engine {
namespace {
const Time* gCurrentTime = nullptr;
// Waits are given in float seconds: 0.1f is 0.1 plus 1.5e-9. A microsecond
// of slack lets such a wait end on the frame its decimal value names.
constexpr double kTimeSlack = 1e-6;
}

const Time* RoutineScheduler::currentTime() { return gCurrentTime; }
uint64_t RoutineScheduler::currentFrame() { return gCurrentTime ? gCurrentTime->frameCount() : 0; }

std::suspend_always Routine::promise_type::await_transform(WaitForSeconds w) {
    wait = Wait::Scaled;
    until = (gCurrentTime ? gCurrentTime->time() : 0.0) + w.seconds;
    return {};
}
std::suspend_always Routine::promise_type::await_transform(WaitForSecondsRealtime w) {
    wait = Wait::Realtime;
    until = (gCurrentTime ? gCurrentTime->unscaledTime() : 0.0) + w.seconds;
    return {};
}
std::suspend_always Routine::promise_type::await_transform(NextFrame) {
    wait = Wait::Frame;
    frame = RoutineScheduler::currentFrame();
    return {};
}

RoutineScheduler::~RoutineScheduler() {
    for (auto& e : entries_)
        if (e.handle) e.handle.destroy();
}

void RoutineScheduler::start(Behaviour& owner, Routine&& routine) {
    Routine::Handle h = routine.release();
    if (!h) return;
    // A routine of an inactive object never starts (its object could not run it).
    if (!owner.gameObject() || !owner.isLive()) {
        h.destroy();
        return;
    }
    entries_.push_back({h, &owner, owner.id()});
    ++owner.routines_;
    // Runs to its first wait now.
    size_t index = entries_.size() - 1;
    if (!resume(index)) finish(index);
}

// Entries are addressed by index: a resumed routine may start others (the
// vector grows), but entries are only erased by run(), after its pass.
bool RoutineScheduler::resume(size_t index) {
    Routine::Handle h = entries_[index].handle;
    const Time* saved = gCurrentTime;
    gCurrentTime = &time_;
    // Marked on the entry itself, so that a stop from inside the routine
    // (deactivating its own object) defers destroying the frame it runs on.
    entries_[index].running = true;
    h.resume();
    gCurrentTime = saved;
    Entry& e = entries_[index];
    e.running = false;
    if (h.promise().exception) {
        if (Object::alive(e.ownerId)) logUncaught(*e.owner, "routine", h.promise().exception);
        return false;
    }
    return !h.done() && !e.stopped;
}

void RoutineScheduler::finish(size_t index) {
    Entry& e = entries_[index];
    if (!e.handle) return;
    e.handle.destroy();
    e.handle = nullptr;
    if (Object::alive(e.ownerId)) --e.owner->routines_;
}

void RoutineScheduler::stopAll(Behaviour& owner) {
    if (owner.routines_ == 0) return;
    for (auto& e : entries_) {
        if (e.owner != &owner || !e.handle || e.ownerId != owner.id()) continue;
        e.stopped = true;
        if (!e.running) {
            e.handle.destroy();
            e.handle = nullptr;
            --owner.routines_;
        }
    }
}

void RoutineScheduler::invoke(Behaviour& owner, const OpInfo& op, float delay) {
    invokes_.push_back({&owner, owner.id(), &op, time_.time() + std::max(0.0f, delay)});
}

void RoutineScheduler::cancelInvoke(Behaviour& owner, const std::string* opName) {
    for (auto& i : invokes_)
        if (i.owner == &owner && i.ownerId == owner.id() && (!opName || i.op->name == *opName)) i.cancelled = true;
}

bool RoutineScheduler::isInvoking(const Behaviour& owner, const std::string& opName) const {
    return std::any_of(invokes_.begin(), invokes_.end(), [&](const PendingInvoke& i) {
        return !i.cancelled && i.owner == &owner && i.ownerId == owner.id() && i.op->name == opName;
    });
}

size_t RoutineScheduler::routineCount() const {
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.handle; }));
}

void RoutineScheduler::run() {
    const Time* saved = gCurrentTime;
    gCurrentTime = &time_;
    // Routines started during this pass ran up to their first wait already;
    // they resume from the next frame on.
    size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        Entry& e = entries_[i];
        if (!e.handle || e.stopped) continue;
        auto& p = e.handle.promise();
        bool due = false;
        switch (p.wait) {
        case Routine::promise_type::Wait::Scaled: due = time_.time() + kTimeSlack >= p.until; break;
        case Routine::promise_type::Wait::Realtime: due = time_.unscaledTime() + kTimeSlack >= p.until; break;
        case Routine::promise_type::Wait::Frame: due = time_.frameCount() > p.frame; break;
        case Routine::promise_type::Wait::None: due = true; break;
        }
        if (!due) continue;
        if (!resume(i)) finish(i);
    }
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.handle; }),
                   entries_.end());

    // Invokes that are due fire in the order they were made.
    size_t m = invokes_.size();
    for (size_t i = 0; i < m; ++i) {
        if (invokes_[i].cancelled || invokes_[i].due > time_.time() + kTimeSlack) continue;
        PendingInvoke inv = invokes_[i];
        invokes_[i].cancelled = true;
        if (!Object::alive(inv.ownerId)) continue;
        guarded(*inv.owner, inv.op->name, [&] { inv.op->call(*inv.owner, OpArg{}); });
    }
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(), [](const PendingInvoke& i) { return i.cancelled; }),
                   invokes_.end());
    gCurrentTime = saved;
}

}  // namespace engine
