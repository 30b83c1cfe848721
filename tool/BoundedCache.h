#pragma once

// A map that holds at most a given number of bytes of values: adding beyond that drops the
// entries used least recently. A process that stamps many files keeps what it made for one
// file (a shaped line, a font's tables) for the next ones in such a map, so a long batch of
// files with ever new texts stays within a fixed amount of memory.

#include <cstddef>
#include <list>
#include <map>
#include <memory>
#include <utility>

namespace cpdf {

template <class Key, class Value> class BoundedCache {
public:
    explicit BoundedCache(std::size_t byteBudget) : budget_(byteBudget) {}

    // The value kept for the key, now counted as the most recently used; nullptr for none.
    std::shared_ptr<const Value> find(const Key& key) {
        auto found = index_.find(key);
        if (found == index_.end()) {
            return nullptr;
        }
        order_.splice(order_.begin(), order_, found->second);
        return found->second->value;
    }

    // Keeps the value under the key, counting `bytes` for it, and drops the least recently
    // used entries until all fit the budget. A value larger than the whole budget is not kept.
    // The value is returned either way; it stays valid for as long as the caller holds it.
    std::shared_ptr<const Value> insert(const Key& key, Value value, std::size_t bytes) {
        auto kept = std::make_shared<const Value>(std::move(value));
        erase(key);
        if (bytes > budget_) {
            return kept;
        }
        while (used_ + bytes > budget_ && !order_.empty()) {
            erase(order_.back().key);
        }
        order_.push_front({key, kept, bytes});
        index_.emplace(key, order_.begin());
        used_ += bytes;
        return kept;
    }

    std::size_t bytesUsed() const { return used_; }

private:
    struct Entry {
        Key key;
        std::shared_ptr<const Value> value;
        std::size_t bytes = 0;
    };

    void erase(const Key& key) {
        auto found = index_.find(key);
        if (found == index_.end()) {
            return;
        }
        used_ -= found->second->bytes;
        order_.erase(found->second);
        index_.erase(found);
    }

    std::size_t budget_;
    std::size_t used_ = 0;
    std::list<Entry> order_; // most recently used first
    std::map<Key, typename std::list<Entry>::iterator> index_;
};

} // namespace cpdf
