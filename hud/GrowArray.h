#pragma once
// The overlay's growable arrays: every vertex list and the kerning pairs of
// glyphs. They double when full and keep their block when cleared, so a HUD
// that redraws the same amount of text every frame allocates nothing.

#include <OgrePrerequisites.h>

#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>

namespace Hud {

template <typename T>
class GrowArray {
    // Elements are moved with memcpy when the block grows.
    static_assert(std::is_trivially_copyable<T>::value, "GrowArray holds plain data only");

public:
    GrowArray() = default;
    GrowArray(const GrowArray&) = delete;
    GrowArray& operator=(const GrowArray&) = delete;
    GrowArray(GrowArray&& other) noexcept { take(other); }
    GrowArray& operator=(GrowArray&& other) noexcept
    {
        if (this != &other) {
            release();
            take(other);
        }
        return *this;
    }
    ~GrowArray() { release(); }

    void append(const T& value)
    {
        if (size == capacity)
            grow();
        new (data + size) T(value);
        ++size;
    }

    // Empties the array and keeps its block for the next fill.
    void clear() { size = 0; }

    T& operator[](std::size_t i) { return data[i]; }
    const T& operator[](std::size_t i) const { return data[i]; }
    T* begin() { return data; }
    T* end() { return data + size; }
    const T* begin() const { return data; }
    const T* end() const { return data + size; }

    T* data = nullptr;
    std::size_t size = 0;
    std::size_t capacity = 0;

private:
    void grow()
    {
        std::size_t newCapacity = capacity == 0 ? 1 : capacity * 2;
        T* block = static_cast<T*>(OGRE_MALLOC(newCapacity * sizeof(T), Ogre::MEMCATEGORY_GENERAL));
        if (size > 0)
            std::memcpy(static_cast<void*>(block), data, size * sizeof(T));
        OGRE_FREE(data, Ogre::MEMCATEGORY_GENERAL);
        data = block;
        capacity = newCapacity;
    }

    void release()
    {
        OGRE_FREE(data, Ogre::MEMCATEGORY_GENERAL);
        data = nullptr;
        size = capacity = 0;
    }

    void take(GrowArray& other)
    {
        data = other.data;
        size = other.size;
        capacity = other.capacity;
        other.data = nullptr;
        other.size = other.capacity = 0;
    }
};

} // namespace Hud
