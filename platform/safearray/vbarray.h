// VBArray<T>: an owning array with VB bounds (1 to 3 dimensions, any lower
// bounds, first index fastest) that hands out a SAFEARRAY descriptor for the
// libraries. The program keeps every plane in one of these.
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "safearray.h"

// A 3-byte pixel as the imaging kit packs it (blue, green, red).
struct RGBTriple {
    uint8_t b, g, r;
};
static_assert(sizeof(RGBTriple) == 3);

namespace vbarray_detail {

// Blocks from this size on may go on 2 MiB pages (see onLargePages).
constexpr size_t kLargePagesFrom = size_t(4) << 20;
// Asks for 2 MiB pages over the whole 2 MiB spans of a fresh block of at
// least kLargePagesFrom bytes, when they pay on this machine. A loop over a
// plane on 2 MiB pages walks the page tables 512 times less often, which
// takes a tenth off the element-wise passes; but on a virtual machine whose
// host backs guest memory only when it is touched, a fresh 2 MiB page can
// cost ten times its 4 KiB pages, and on others a tenth. The first call
// faults in a few pages of each size and keeps the cheaper for the process.
void onLargePages(void* p, size_t bytes);
// Whether onLargePages asks for 2 MiB pages in this process.
bool largePagesPay();

// Writes zeros over a large fresh block from several threads side by side
// (the workers KORVANE_THREADS allows), so that its pages are faulted in in
// parallel: one thread faulting in a plane's pages is most of the cost of
// making it. Blocks under 16 MiB are left alone.
void faultInParallel(void* p, size_t bytes);
// Zeroes bytes from p on, a large block on the workers side by side.
void zeroInParallel(void* p, size_t bytes);
// Copies bytes from src to dst, a large block on the workers side by side.
void copyInParallel(void* dst, const void* src, size_t bytes);

// The storage of an array: a std::vector whose resize leaves elements of a
// trivial type as they are, so that a large plane is zeroed or copied once,
// on the workers, instead of once more by one thread.
template <typename T>
struct DefaultInit : std::allocator<T> {
    using std::allocator<T>::allocator;
    template <typename U>
    struct rebind {
        using other = DefaultInit<U>;
    };
    T* allocate(size_t n) {
        T* p = std::allocator<T>::allocate(n);
        if (n >= kLargePagesFrom / sizeof(T)) onLargePages(p, n * sizeof(T));
        return p;
    }
    template <typename U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... A>
    void construct(U* p, A&&... a) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
    }
};
// It stands in for a plain vector of the same elements: it compares with
// one, takes one's elements, and gives a copy of its own where one is asked
// for.
template <typename T>
class Storage : public std::vector<T, DefaultInit<T>> {
    using Base = std::vector<T, DefaultInit<T>>;

public:
    using Base::Base;
    using Base::operator=;
    Storage& operator=(const std::vector<T>& v) {
        this->assign(v.begin(), v.end());
        return *this;
    }
    operator std::vector<T>() const { return std::vector<T>(this->begin(), this->end()); }
    friend bool operator==(const Storage& a, const std::vector<T>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    // Two storages compare as vectors; without this, the one above (by the
    // conversion) and the vector's own would both fit.
    friend bool operator==(const Storage& a, const Storage& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
};

template <typename T>
Storage<T> zeroed(size_t n) {
    Storage<T> v;
    if constexpr (std::is_trivially_default_constructible_v<T> && std::is_trivially_copyable_v<T>) {
        v.resize(n);
        zeroInParallel(v.data(), n * sizeof(T));
    } else {
        v.resize(n, T{});
    }
    return v;
}

template <typename T>
Storage<T> copyOf(const Storage<T>& o) {
    Storage<T> v;
    if constexpr (std::is_trivially_default_constructible_v<T> && std::is_trivially_copyable_v<T>) {
        v.resize(o.size());
        copyInParallel(v.data(), o.data(), o.size() * sizeof(T));
    } else {
        v.assign(o.begin(), o.end());
    }
    return v;
}

}  // namespace vbarray_detail

template <typename T>
class VBArray {
public:
    VBArray() { clearDescriptor(); }

    // One dimension: lo1..hi1.
    VBArray(int32_t lo1, int32_t hi1) { redim({lo1}, {hi1}); }
    // Two dimensions: (lo1..hi1, lo2..hi2); the first index runs fastest.
    VBArray(int32_t lo1, int32_t hi1, int32_t lo2, int32_t hi2) { redim({lo1, lo2}, {hi1, hi2}); }
    VBArray(int32_t lo1, int32_t hi1, int32_t lo2, int32_t hi2, int32_t lo3, int32_t hi3) {
        redim({lo1, lo2, lo3}, {hi1, hi2, hi3});
    }

    VBArray(const VBArray& o) : dims_(o.dims_), lo_(o.lo_), n_(o.n_), data_(vbarray_detail::copyOf(o.data_)) {
        rebuildDescriptor();
    }
    // The copy is made before anything changes: a failed allocation leaves
    // this array as it was. An array of the same number of elements takes the
    // values in place: nothing to allocate, and no fresh pages to fault in.
    VBArray& operator=(const VBArray& o) {
        if (this != &o) {
            if constexpr (std::is_trivially_copyable_v<T>) {
                if (data_.size() == o.data_.size()) {
                    vbarray_detail::copyInParallel(data_.data(), o.data_.data(), data_.size() * sizeof(T));
                    dims_ = o.dims_; lo_ = o.lo_; n_ = o.n_;
                    rebuildDescriptor();
                    return *this;
                }
            }
            vbarray_detail::Storage<T> copy = vbarray_detail::copyOf(o.data_);
            dims_ = o.dims_; lo_ = o.lo_; n_ = o.n_; data_.swap(copy);
            rebuildDescriptor();
        }
        return *this;
    }
    VBArray(VBArray&& o) noexcept : dims_(o.dims_), lo_(o.lo_), n_(o.n_), data_(std::move(o.data_)) {
        rebuildDescriptor();
        o.erase();
    }
    VBArray& operator=(VBArray&& o) noexcept {
        if (this != &o) {
            dims_ = o.dims_; lo_ = o.lo_; n_ = o.n_; data_ = std::move(o.data_);
            rebuildDescriptor();
            o.erase();
        }
        return *this;
    }

    // ReDim: new bounds, contents zeroed. The new block is allocated before
    // anything changes, so a failure (std::bad_alloc, bad bounds) leaves the
    // array exactly as it was: bounds never describe memory that is not there.
    void redim(std::initializer_list<int32_t> lo, std::initializer_list<int32_t> hi) {
        if (lo.size() != hi.size() || lo.size() < 1 || lo.size() > 3)
            throw std::invalid_argument("VBArray: 1 to 3 dimensions");
        const int dims = static_cast<int>(lo.size());
        std::array<int32_t, 3> newLo{};
        std::array<uint32_t, 3> newN{};
        size_t total = 1;
        auto l = lo.begin();
        auto h = hi.begin();
        for (int d = 0; d < dims; ++d, ++l, ++h) {
            int64_t count = int64_t(*h) - int64_t(*l) + 1;
            if (count < 0) throw std::invalid_argument("VBArray: upper bound below lower bound");
            newLo[d] = *l;
            newN[d] = static_cast<uint32_t>(count);
            if (count && total > std::numeric_limits<size_t>::max() / sizeof(T) / static_cast<size_t>(count))
                throw std::bad_alloc();
            total *= static_cast<size_t>(count);
        }
        if (total <= data_.capacity()) {
            // Fits the block it has: nothing to allocate, nothing can fail.
            // The same number of elements is zeroed in place, on the workers.
            if constexpr (std::is_trivially_copyable_v<T> && std::is_trivially_default_constructible_v<T>) {
                if (data_.size() == total) {
                    vbarray_detail::zeroInParallel(data_.data(), total * sizeof(T));
                } else {
                    data_.assign(total, T{});
                }
            } else {
                data_.assign(total, T{});
            }
        } else {
            vbarray_detail::Storage<T> fresh = vbarray_detail::zeroed<T>(total);
            data_.swap(fresh);
        }
        dims_ = dims;
        lo_ = newLo;
        n_ = newN;
        rebuildDescriptor();
    }
    void redim2(int32_t lo1, int32_t hi1, int32_t lo2, int32_t hi2) { redim({lo1, lo2}, {hi1, hi2}); }

    // Erase: no dimensions, no data.
    void erase() {
        dims_ = 0;
        lo_ = {};
        n_ = {};
        data_.clear();
        data_.shrink_to_fit();
        clearDescriptor();
    }

    bool empty() const { return dims_ == 0; }
    int dims() const { return dims_; }
    int32_t lbound(int dim = 1) const { return lo_.at(dim - 1); }
    int32_t ubound(int dim = 1) const { return lo_.at(dim - 1) + static_cast<int32_t>(n_.at(dim - 1)) - 1; }
    uint32_t count(int dim = 1) const { return n_.at(dim - 1); }
    size_t size() const { return data_.size(); }

    T* data() { return data_.data(); }
    const T* data() const { return data_.data(); }
    vbarray_detail::Storage<T>& vec() { return data_; }
    const vbarray_detail::Storage<T>& vec() const { return data_; }

    // Element access with VB indices; no bounds test (callers loop within the bounds).
    T& operator()(int32_t i) { return data_[size_t(i - lo_[0])]; }
    const T& operator()(int32_t i) const { return data_[size_t(i - lo_[0])]; }
    T& operator()(int32_t i, int32_t j) { return data_[index(i, j)]; }
    const T& operator()(int32_t i, int32_t j) const { return data_[index(i, j)]; }
    T& operator()(int32_t i, int32_t j, int32_t k) { return data_[index(i, j, k)]; }
    const T& operator()(int32_t i, int32_t j, int32_t k) const { return data_[index(i, j, k)]; }

    // Checked access: throws std::out_of_range outside the bounds.
    T& at(int32_t i, int32_t j) {
        if (dims_ != 2 || i < lo_[0] || j < lo_[1] || i > ubound(1) || j > ubound(2))
            throw std::out_of_range("VBArray subscript out of range");
        return data_[index(i, j)];
    }

    void fill(const T& v) { std::fill(data_.begin(), data_.end(), v); }

    // The descriptor for a library call. An erased array hands out a null
    // descriptor (a never-dimensioned VB array).
    SAFEARRAY* psa() {
        if (!dims_) return nullptr;
        sa()->pvData = data_.data();  // vec() may have been assigned a block of the same size
        return sa();
    }
    // The address of the variable holding the descriptor (what an export takes).
    SAFEARRAY** ppsa() {
        holder_ = psa();
        return &holder_;
    }

private:
    size_t index(int32_t i, int32_t j) const { return size_t(j - lo_[1]) * n_[0] + size_t(i - lo_[0]); }
    size_t index(int32_t i, int32_t j, int32_t k) const {
        return (size_t(k - lo_[2]) * n_[1] + size_t(j - lo_[1])) * n_[0] + size_t(i - lo_[0]);
    }
    SAFEARRAY* sa() { return reinterpret_cast<SAFEARRAY*>(desc_.data()); }

    void clearDescriptor() {
        desc_.fill(0);
        holder_ = nullptr;
    }
    void rebuildDescriptor() {
        clearDescriptor();
        if (!dims_) return;
        SAFEARRAY* s = sa();
        s->cDims = static_cast<uint16_t>(dims_);
        s->cbElements = sizeof(T);
        s->pvData = data_.data();
        // Bounds are stored last dimension first.
        for (int d = 0; d < dims_; ++d) {
            s->rgsabound[dims_ - 1 - d].cElements = n_[d];
            s->rgsabound[dims_ - 1 - d].lLbound = lo_[d];
        }
    }

    int dims_ = 0;
    std::array<int32_t, 3> lo_{};
    std::array<uint32_t, 3> n_{};
    vbarray_detail::Storage<T> data_;
    // Room for a descriptor with three bounds.
    alignas(SAFEARRAY) std::array<unsigned char, sizeof(SAFEARRAY) + 2 * sizeof(SAFEARRAYBOUND)> desc_{};
    SAFEARRAY* holder_ = nullptr;
};
