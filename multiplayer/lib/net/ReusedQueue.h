#pragma once
// A first-in first-out queue on a ring of slots that doubles when full and
// never gives its storage back: once a queue has reached its working size,
// pushing and popping no longer touch the heap (the endpoint's send, event
// and delay queues run once per message, every frame).
#include <cstddef>
#include <utility>
#include <vector>

template <typename T>
class ReusedQueue {
public:
    bool empty() const { return _count == 0; }
    size_t size() const { return _count; }
    // Only on a queue that is not empty.
    T& front() { return _slots[_head]; }
    const T& front() const { return _slots[_head]; }
    void push_back(const T& value) {
        if (_count == _slots.size()) Grow();
        _slots[(_head + _count) & Mask()] = value;
        ++_count;
    }
    void pop_front() {
        _head = (_head + 1) & Mask();
        --_count;
    }
    void clear() { _head = _count = 0; }
    // The i-th element from the front (i < size()).
    T& operator[](size_t i) { return _slots[(_head + i) & Mask()]; }
    const T& operator[](size_t i) const { return _slots[(_head + i) & Mask()]; }
    // Removes the i-th element; those behind it move up one place.
    void erase_at(size_t i) {
        for (size_t j = i; j + 1 < _count; ++j) (*this)[j] = std::move((*this)[j + 1]);
        --_count;
    }

private:
    // The ring's size is always a power of two (16, doubled).
    size_t Mask() const { return _slots.size() - 1; }
    void Grow() {
        std::vector<T> bigger(_slots.empty() ? 16 : _slots.size() * 2);
        for (size_t i = 0; i < _count; ++i) bigger[i] = std::move(_slots[(_head + i) & Mask()]);
        _slots = std::move(bigger);
        _head = 0;
    }

    std::vector<T> _slots;
    size_t _head = 0, _count = 0;
};
