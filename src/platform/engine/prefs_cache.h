// The preference store's read cache: the whole store in memory, looked up by
// string_view without building a string.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::prefs_detail {

struct Value {
    bool isString = false;
    int32_t i = 0;
    std::string s;
};

// Open addressing with linear probing and backward-shift deletion: one probe
// sequence in one array, looked up by string_view without building a string.
class FlatMap {
public:
    FlatMap() : slots_(kInitialCapacity) {}

    const Value* find(std::string_view key) const {
        size_t h = hashOf(key);
        for (size_t i = h & mask(); slots_[i].used; i = (i + 1) & mask()) {
            const Slot& s = slots_[i];
            if (s.hash == h && s.key == key) return &s.value;
        }
        return nullptr;
    }

    Value& upsert(std::string_view key) {
        if ((size_ + 1) * 2 > slots_.size()) grow();
        size_t h = hashOf(key);
        size_t i = h & mask();
        for (; slots_[i].used; i = (i + 1) & mask()) {
            if (slots_[i].hash == h && slots_[i].key == key) return slots_[i].value;
        }
        Slot& s = slots_[i];
        s.used = true;
        s.hash = h;
        s.key.assign(key.data(), key.size());
        s.value = Value{};
        ++size_;
        return s.value;
    }

    void erase(std::string_view key) {
        size_t h = hashOf(key);
        size_t i = h & mask();
        for (;; i = (i + 1) & mask()) {
            if (!slots_[i].used) return;
            if (slots_[i].hash == h && slots_[i].key == key) break;
        }
        // Pull later entries of the probe run back so no lookup stops early at the hole.
        for (size_t j = (i + 1) & mask(); slots_[j].used; j = (j + 1) & mask()) {
            size_t home = slots_[j].hash & mask();
            bool staysPut = (i < j) ? (home > i && home <= j) : (home > i || home <= j);
            if (staysPut) continue;
            slots_[i] = std::move(slots_[j]);
            i = j;
        }
        slots_[i] = Slot{};
        --size_;
    }

    void clear() {
        slots_.assign(kInitialCapacity, Slot{});
        size_ = 0;
    }

    template <class F>
    void forEach(F&& f) const {
        for (const Slot& s : slots_)
            if (s.used) f(s.key, s.value);
    }

    size_t size() const { return size_; }

private:
    static constexpr size_t kInitialCapacity = 64;  // a power of two

    struct Slot {
        std::string key;
        size_t hash = 0;
        Value value;
        bool used = false;
    };

    static size_t hashOf(std::string_view key) { return std::hash<std::string_view>{}(key); }
    size_t mask() const { return slots_.size() - 1; }

    void grow() {
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        for (Slot& s : old) {
            if (!s.used) continue;
            size_t i = s.hash & mask();
            while (slots_[i].used) i = (i + 1) & mask();
            slots_[i] = std::move(s);
        }
    }

    std::vector<Slot> slots_;
    size_t size_ = 0;
};

}  // namespace engine::prefs_detail
