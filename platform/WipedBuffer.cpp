#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "platform/Wipe.h"

namespace platform {

namespace {

uint8_t* NewBlock(size_t capacity) {
  return capacity == 0 ? nullptr : new uint8_t[capacity]();
}

void ReleaseBlock(uint8_t* p, size_t capacity) noexcept {
  Wipe(p, capacity);
  delete[] p;
}

}  // namespace

TWipedBuffer::TWipedBuffer(size_t size) : FData(NewBlock(size)), FSize(size), FCapacity(size) {}

TWipedBuffer::TWipedBuffer(const void* bytes, size_t size) : TWipedBuffer(size) {
  if (size != 0) std::memcpy(FData, bytes, size);
}

TWipedBuffer::TWipedBuffer(const TWipedBuffer& other) : TWipedBuffer(other.FData, other.FSize) {}

TWipedBuffer::TWipedBuffer(TWipedBuffer&& other) noexcept
    : FData(std::exchange(other.FData, nullptr)),
      FSize(std::exchange(other.FSize, 0)),
      FCapacity(std::exchange(other.FCapacity, 0)) {}

TWipedBuffer& TWipedBuffer::operator=(const TWipedBuffer& other) {
  if (this != &other) {
    TWipedBuffer copy(other);
    swap(copy);
  }
  return *this;
}

TWipedBuffer& TWipedBuffer::operator=(TWipedBuffer&& other) noexcept {
  if (this != &other) {
    TWipedBuffer taken(std::move(other));
    swap(taken);
  }
  return *this;
}

TWipedBuffer::~TWipedBuffer() {
  ReleaseBlock(FData, FCapacity);
}

void TWipedBuffer::reserve(size_t capacity) {
  if (capacity <= FCapacity) return;
  uint8_t* block = NewBlock(capacity);
  if (FSize != 0) std::memcpy(block, FData, FSize);
  ReleaseBlock(FData, FCapacity);
  FData = block;
  FCapacity = capacity;
}

void TWipedBuffer::resize(size_t size) {
  if (size < FSize) {
    Wipe(FData + size, FSize - size);
  } else if (size > FCapacity) {
    reserve(std::max(size, FCapacity + FCapacity / 2));
  }
  // Bytes between the size and the capacity are always zero.
  FSize = size;
}

void TWipedBuffer::append(const void* bytes, size_t count) {
  if (count == 0) return;
  if (count > FCapacity - FSize) {
    if (count > SIZE_MAX - FSize) throw std::bad_alloc();
    reserve(std::max(FSize + count, FCapacity + FCapacity / 2));
  }
  std::memcpy(FData + FSize, bytes, count);
  FSize += count;
}

void TWipedBuffer::clear() noexcept {
  Wipe(FData, FSize);
  FSize = 0;
}

void TWipedBuffer::swap(TWipedBuffer& other) noexcept {
  std::swap(FData, other.FData);
  std::swap(FSize, other.FSize);
  std::swap(FCapacity, other.FCapacity);
}

bool operator==(const TWipedBuffer& a, const TWipedBuffer& b) noexcept {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

}  // namespace platform
