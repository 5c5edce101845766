#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

namespace qarn {

namespace largearray {
// Memory for at least `bytes` holding the first `used` bytes of `data` (of `capacity` bytes, null
// when 0); `bytes` becomes what was granted. Throws std::bad_alloc.
void* grow(void* data, std::size_t capacity, std::size_t used, std::size_t& bytes);
void release(void* data, std::size_t capacity);
}  // namespace largearray

// An array of plain values for the in-memory indexes, which reach tens of megabytes. Once large it
// lives in pages of its own: growing then moves the pages instead of copying the values, and the
// system is asked for huge pages, since faulting memory in 4 KiB at a time cost more here than
// filling it.
template <typename T>
class LargeArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    LargeArray() = default;
    ~LargeArray() { largearray::release(data_, capacity_ * sizeof(T)); }
    LargeArray(LargeArray&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)),
          size_(std::exchange(other.size_, 0)),
          capacity_(std::exchange(other.capacity_, 0)) {}
    LargeArray& operator=(LargeArray&& other) noexcept {
        LargeArray(std::move(other)).swap(*this);
        return *this;
    }
    LargeArray(const LargeArray&) = delete;
    LargeArray& operator=(const LargeArray&) = delete;

    void swap(LargeArray& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }

    T* data() { return data_; }
    const T* data() const { return data_; }
    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    const T& back() const { return data_[size_ - 1]; }

    void reserve(std::size_t count) {
        if (count <= capacity_) return;
        std::size_t bytes = count * sizeof(T);
        data_ = static_cast<T*>(largearray::grow(data_, capacity_ * sizeof(T), size_ * sizeof(T), bytes));
        capacity_ = bytes / sizeof(T);
    }

    // Grows by a quarter when full: doubling would leave up to half of a large array unused.
    void append(const T* values, std::size_t count) {
        if (size_ + count > capacity_) reserve(std::max(size_ + count, size_ + size_ / 4 + 1024));
        if (count) std::memcpy(data_ + size_, values, count * sizeof(T));
        size_ += count;
    }
    void push_back(const T& value) { append(&value, 1); }

    // Empties the array and gives its memory back.
    void release() { LargeArray().swap(*this); }

private:
    T* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace qarn
