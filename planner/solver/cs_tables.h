// Storage of the solver state: growable one-, two- and three-index tables of
// numbers held in one contiguous zero-filled block each.
//
// A two-index table reads like the row-pointer arrays it replaces
// (`cl_visits[centre][class]`): indexing by row answers a pointer to the
// row, whose columns are contiguous. Tables only grow; growing keeps every
// value at its (row, column) and zero-fills the rest. Storage comes from
// LibValloc, so a shortage ends the program with the memory message.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <utility>

#include "lib_memory.h"

// A view of rows of a table: what the mean-value core takes as its queue
// length table (the full-population table or one reduced-population plane).
template <typename T>
struct CsRows {
    T *base = nullptr;
    std::size_t stride = 0;
    T *operator[](int row) const { return base + static_cast<std::size_t>(row) * stride; }
};

namespace cs_detail {

inline std::size_t Extent(int n) { return n > 0 ? static_cast<std::size_t>(n) : 0; }

// A zero-filled block of n elements (n may be 0: then no block).
template <typename T>
T *NewBlock(std::size_t n) {
    return n ? static_cast<T *>(LibValloc(LibCheckedMul(n, sizeof(T)))) : nullptr;
}

}  // namespace cs_detail

template <typename T>
class CsVector {
  public:
    CsVector() = default;
    ~CsVector() { Release(); }
    CsVector(const CsVector &) = delete;
    CsVector &operator=(const CsVector &) = delete;

    T &operator[](int i) {
        assert(i >= 0 && static_cast<std::size_t>(i) < size_);
        return data_[i];
    }
    const T &operator[](int i) const {
        assert(i >= 0 && static_cast<std::size_t>(i) < size_);
        return data_[i];
    }
    T *data() { return data_; }
    const T *data() const { return data_; }
    int size() const { return static_cast<int>(size_); }

    // Grows to at least n elements; `fresh` drops the old contents first.
    void Grow(int n, bool fresh = false) {
        if (fresh) Release();
        const std::size_t want = cs_detail::Extent(n);
        if (want <= size_) return;
        T *block = cs_detail::NewBlock<T>(want);
        if (size_) std::memcpy(block, data_, size_ * sizeof(T));
        LibVfree(&data_);
        data_ = block;
        size_ = want;
    }
    void Fill(const T &value) {
        for (std::size_t i = 0; i < size_; ++i) data_[i] = value;
    }
    void Release() {
        LibVfree(&data_);
        size_ = 0;
    }
    // Exchanges the contents with `other` (no copy).
    void Swap(CsVector &other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
    }

  private:
    T *data_ = nullptr;
    std::size_t size_ = 0;
};

template <typename T>
class CsTable {
  public:
    CsTable() = default;
    ~CsTable() { Release(); }
    CsTable(const CsTable &) = delete;
    CsTable &operator=(const CsTable &) = delete;

    T *operator[](int row) {
        assert(row >= 0 && row < rows_);
        return data_ + static_cast<std::size_t>(row) * cols_;
    }
    const T *operator[](int row) const {
        assert(row >= 0 && row < rows_);
        return data_ + static_cast<std::size_t>(row) * cols_;
    }
    CsRows<T> view() { return CsRows<T>{data_, static_cast<std::size_t>(cols_)}; }
    int rows() const { return rows_; }
    int cols() const { return cols_; }

    // Grows to at least rows x cols, keeping every value at its place.
    void Grow(int rows, int cols, bool fresh = false) {
        if (fresh) Release();
        const int nr = rows > rows_ ? rows : rows_;
        const int nc = cols > cols_ ? cols : cols_;
        if (nr == rows_ && nc == cols_) return;
        T *block = cs_detail::NewBlock<T>(LibCheckedMul(cs_detail::Extent(nr), cs_detail::Extent(nc)));
        for (int r = 0; r < rows_; ++r)
            std::memcpy(block + static_cast<std::size_t>(r) * nc, data_ + static_cast<std::size_t>(r) * cols_,
                        static_cast<std::size_t>(cols_) * sizeof(T));
        LibVfree(&data_);
        data_ = block;
        rows_ = nr;
        cols_ = nc;
    }
    // Sets rows 0 to last_row, columns 0 to last_col, to `value`.
    void Fill(int last_row, int last_col, const T &value) {
        const int count = std::min(last_col + 1, cols_);
        if (count <= 0) return;
        for (int r = 0; r <= last_row && r < rows_; ++r) std::fill_n((*this)[r], count, value);
    }
    void Release() {
        LibVfree(&data_);
        rows_ = cols_ = 0;
    }
    // Exchanges the contents with `other` (no copy).
    void Swap(CsTable &other) noexcept {
        std::swap(data_, other.data_);
        std::swap(rows_, other.rows_);
        std::swap(cols_, other.cols_);
    }

  private:
    T *data_ = nullptr;
    int rows_ = 0;
    int cols_ = 0;
};

// Planes of rows of columns: `D(centre, c, m)`, `cl_index[node][class][subclass]`.
template <typename T>
class CsCube {
  public:
    CsCube() = default;
    ~CsCube() { Release(); }
    CsCube(const CsCube &) = delete;
    CsCube &operator=(const CsCube &) = delete;

    CsRows<T> operator[](int plane) {
        assert(plane >= 0 && plane < planes_);
        return CsRows<T>{data_ + static_cast<std::size_t>(plane) * rows_ * cols_, static_cast<std::size_t>(cols_)};
    }
    T &operator()(int plane, int row, int col) {
        assert(plane >= 0 && plane < planes_ && row >= 0 && row < rows_ && col >= 0 && col < cols_);
        return data_[(static_cast<std::size_t>(plane) * rows_ + row) * cols_ + col];
    }
    // The contiguous run of columns at (plane, row).
    T *run(int plane, int row) {
        assert(plane >= 0 && plane < planes_ && row >= 0 && row < rows_);
        return data_ + (static_cast<std::size_t>(plane) * rows_ + row) * cols_;
    }
    int planes() const { return planes_; }
    int rows() const { return rows_; }
    int cols() const { return cols_; }

    void Grow(int planes, int rows, int cols, bool fresh = false) {
        if (fresh) Release();
        const int np = planes > planes_ ? planes : planes_;
        const int nr = rows > rows_ ? rows : rows_;
        const int nc = cols > cols_ ? cols : cols_;
        if (np == planes_ && nr == rows_ && nc == cols_) return;
        const std::size_t n = LibCheckedMul(LibCheckedMul(cs_detail::Extent(np), cs_detail::Extent(nr)),
                                            cs_detail::Extent(nc));
        T *block = cs_detail::NewBlock<T>(n);
        for (int p = 0; p < planes_; ++p)
            for (int r = 0; r < rows_; ++r)
                std::memcpy(block + (static_cast<std::size_t>(p) * nr + r) * nc,
                            data_ + (static_cast<std::size_t>(p) * rows_ + r) * cols_,
                            static_cast<std::size_t>(cols_) * sizeof(T));
        LibVfree(&data_);
        data_ = block;
        planes_ = np;
        rows_ = nr;
        cols_ = nc;
    }
    void Zero() {
        if (data_)
            std::memset(data_, 0, static_cast<std::size_t>(planes_) * rows_ * cols_ * sizeof(T));
    }
    void Release() {
        LibVfree(&data_);
        planes_ = rows_ = cols_ = 0;
    }

  private:
    T *data_ = nullptr;
    int planes_ = 0;
    int rows_ = 0;
    int cols_ = 0;
};
