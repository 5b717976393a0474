#pragma once

#include <cstdint>
#include <vector>

// A column of whole numbers kept in the narrowest width its values have needed so far: 16, 32 or
// 64 bits. A list's text numbers and Ids mostly fit in 16 or 32 bits, a quarter or half of a plain
// 64-bit array.
class EnterosCompactos {
public:
    void push_back(std::uint64_t valor)
    {
        if (valor > limite())
            ensanchar(valor);
        switch (ancho_) {
        case Ancho::b16:
            v16_.push_back(static_cast<std::uint16_t>(valor));
            break;
        case Ancho::b32:
            v32_.push_back(static_cast<std::uint32_t>(valor));
            break;
        case Ancho::b64:
            v64_.push_back(valor);
            break;
        }
    }

    std::uint64_t operator[](std::size_t i) const
    {
        switch (ancho_) {
        case Ancho::b16:
            return v16_[i];
        case Ancho::b32:
            return v32_[i];
        case Ancho::b64:
            break;
        }
        return v64_[i];
    }

    std::size_t size() const { return v16_.size() + v32_.size() + v64_.size(); }
    bool empty() const { return size() == 0; }

    // Keeps the width and the memory, so that reloading a similar list allocates nothing.
    void clear()
    {
        v16_.clear();
        v32_.clear();
        v64_.clear();
    }

    void reserve(std::size_t cantidad)
    {
        switch (ancho_) {
        case Ancho::b16:
            v16_.reserve(cantidad);
            break;
        case Ancho::b32:
            v32_.reserve(cantidad);
            break;
        case Ancho::b64:
            v64_.reserve(cantidad);
            break;
        }
    }

private:
    enum class Ancho { b16, b32, b64 };

    std::uint64_t limite() const
    {
        return ancho_ == Ancho::b16 ? 0xffff : ancho_ == Ancho::b32 ? 0xffffffff : UINT64_MAX;
    }

    void ensanchar(std::uint64_t valor)
    {
        const std::size_t capacidad = v16_.capacity() + v32_.capacity() + v64_.capacity();
        if (valor > 0xffffffff) {
            v64_.reserve(capacidad);
            for (std::size_t i = 0; i < v16_.size() + v32_.size(); ++i)
                v64_.push_back((*this)[i]);
            ancho_ = Ancho::b64;
        } else {
            v32_.reserve(capacidad);
            for (const std::uint16_t v : v16_)
                v32_.push_back(v);
            ancho_ = Ancho::b32;
        }
        std::vector<std::uint16_t>().swap(v16_);
        if (ancho_ == Ancho::b64)
            std::vector<std::uint32_t>().swap(v32_);
    }

    Ancho ancho_ = Ancho::b16;
    std::vector<std::uint16_t> v16_;
    std::vector<std::uint32_t> v32_;
    std::vector<std::uint64_t> v64_;
};
