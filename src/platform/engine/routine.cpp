#include "platform/engine/routine.h"

#include <algorithm>

#include "platform/engine/behaviour.h"
#include "platform/engine/time.h"

namespace engine {
namespace {
const Time* gCurrentTime = nullptr;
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
    // Runs to its first wait now. Index, not reference: the routine may start others.
    size_t index = entries_.size() - 1;
    if (!resume(entries_[index])) finish(entries_[index]);
}

bool RoutineScheduler::resume(Entry& e) {
    Routine::Handle h = e.handle;
    const Time* saved = gCurrentTime;
    gCurrentTime = &time_;
    e.running = true;
    h.resume();
    gCurrentTime = saved;
    // `e` may have moved if the routine started another one; find it again.
    auto it = std::find_if(entries_.begin(), entries_.end(), [h](const Entry& x) { return x.handle == h; });
    it->running = false;
    if (h.promise().exception) {
        try {
            std::rethrow_exception(h.promise().exception);
        } catch (const std::exception& ex) {
            if (Object::alive(it->ownerId)) logUncaught(*it->owner, "routine", ex.what());
        } catch (...) {
            if (Object::alive(it->ownerId)) logUncaught(*it->owner, "routine", "unknown exception");
        }
        return false;
    }
    return !h.done() && !it->stopped;
}

void RoutineScheduler::finish(Entry& e) {
    // Re-find by handle: callers may hold a stale reference after a resume.
    auto h = e.handle;
    auto it = std::find_if(entries_.begin(), entries_.end(), [h](const Entry& x) { return x.handle == h; });
    if (it == entries_.end() || !it->handle) return;
    it->handle.destroy();
    it->handle = nullptr;
    if (Object::alive(it->ownerId)) --it->owner->routines_;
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
        case Routine::promise_type::Wait::Scaled: due = time_.time() + 1e-9 >= p.until; break;
        case Routine::promise_type::Wait::Realtime: due = time_.unscaledTime() + 1e-9 >= p.until; break;
        case Routine::promise_type::Wait::Frame: due = time_.frameCount() > p.frame; break;
        case Routine::promise_type::Wait::None: due = true; break;
        }
        if (!due) continue;
        Entry copy = e;
        if (!resume(copy)) finish(copy);
    }
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.handle; }),
                   entries_.end());

    // Invokes that are due fire in the order they were made.
    size_t m = invokes_.size();
    for (size_t i = 0; i < m; ++i) {
        if (invokes_[i].cancelled || invokes_[i].due > time_.time() + 1e-9) continue;
        PendingInvoke inv = invokes_[i];
        invokes_[i].cancelled = true;
        if (!Object::alive(inv.ownerId)) continue;
        try {
            inv.op->call(*inv.owner, OpArg{});
        } catch (const std::exception& ex) {
            logUncaught(*inv.owner, inv.op->name, ex.what());
        }
    }
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(), [](const PendingInvoke& i) { return i.cancelled; }),
                   invokes_.end());
    gCurrentTime = saved;
}

}  // namespace engine
