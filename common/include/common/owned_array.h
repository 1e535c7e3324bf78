// Owners of heap blocks, for the code of the modules and of the stand-in host
// that holds memory.
//
// The modules are built for the Microsoft target without a C++ standard
// library: platform/msvc supplies <new> and the C headers only, so there is
// no <vector>, no <memory> and no <utility>. These holders stand in for them:
// each owns one block and releases it when it is destroyed or given another;
// none is copied or moved. An allocation that is refused leaves the holder
// empty and answers false; nothing throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "common/checked_size.h"

// The owning part the holders below share: a pointer released by `Release`,
// which is never handed null.
template <typename T, void (*Release)(T*)>
class HeapHolder {
 public:
  HeapHolder() = default;
  ~HeapHolder() { Take(nullptr); }
  HeapHolder(const HeapHolder&) = delete;
  HeapHolder& operator=(const HeapHolder&) = delete;

  T* Get() const { return held; }
  bool Held() const { return held != nullptr; }
  // Releases what it held and holds nothing.
  void Drop() { Take(nullptr); }
  // Answers what it held and holds nothing: the caller releases it then.
  T* Disown() {
    T* block = held;
    held = nullptr;
    return block;
  }

 protected:
  // Releases what it held and holds `block` (null holds nothing).
  bool Take(T* block) {
    if (held != nullptr) Release(held);
    held = block;
    return held != nullptr;
  }

 private:
  T* held = nullptr;
};

template <typename T>
void DeleteArray(T* items) {
  delete[] items;
}
template <typename T>
void DeleteObject(T* object) {
  delete object;
}
template <typename T>
void FreeBlock(T* items) {
  std::free(items);
}

// A block of items from nothrow new[], released with delete[].
template <typename T>
class OwnedArray : public HeapHolder<T, DeleteArray<T>> {
 public:
  // Releases what it held and holds `count` new items (default-initialised:
  // plain values are not set). False, holding nothing, when refused.
  bool Allocate(size_t count) {
    this->Take(nullptr);
    return this->Take(new (std::nothrow) T[count]);
  }
  T& operator[](size_t index) const { return this->Get()[index]; }
};

// One object made by nothrow new, released with delete.
template <typename T>
class OwnedObject : public HeapHolder<T, DeleteObject<T>> {
 public:
  // Releases what it held and takes `made`, the answer of a nothrow new
  // (null when refused). False when it holds nothing then.
  bool Reset(T* made) { return this->Take(made); }
  T* operator->() const { return this->Get(); }
  T& operator*() const { return *this->Get(); }
};

// Any one pointer released by `Release`: a module file, a counted load.
template <typename T, void (*Release)(T*)>
class OwnedHandle : public HeapHolder<T, Release> {
 public:
  // Releases what it held and takes `taken` (null holds nothing). False when
  // it holds nothing then.
  bool Reset(T* taken) { return this->Take(taken); }
};

// A block of plain items from the C runtime heap, released with free.
template <typename T>
class MallocArray : public HeapHolder<T, FreeBlock<T>> {
 public:
  // Releases what it held and holds room for `count` items, not set (malloc)
  // or zero-filled (calloc). A count of 0 still holds a block; a size beyond
  // the address space is refused. False, holding nothing, when refused.
  bool Allocate(uint64_t count) { return Hold(count, false); }
  bool AllocateZeroed(uint64_t count) { return Hold(count, true); }
  T& operator[](size_t index) const { return this->Get()[index]; }

 private:
  bool Hold(uint64_t count, bool zeroed) {
    this->Take(nullptr);
    uint64_t bytes = 0;
    void* block = zeroed                                 ? ::AllocateZeroed(count, sizeof(T))
                  : CheckedMul(count, sizeof(T), &bytes) ? AllocateBytes(bytes)
                                                         : nullptr;
    return this->Take(static_cast<T*>(block));
  }
};
