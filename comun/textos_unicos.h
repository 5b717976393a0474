#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The texts of one list column, each distinct text stored once. A workshop's orders repeat their
// statuses, products, brands and dates over and over, so a row keeps a small number instead of the
// text. A column whose texts hardly repeat (client names) stops looking for repeats early and just
// appends, which is faster and lighter there.
class TextosUnicos {
public:
    // The number of `texto`, added if it is new (or if the column no longer looks for repeats).
    std::uint32_t agregar(std::string_view texto);
    std::string_view texto(std::uint32_t numero) const
    {
        const std::uint64_t inicio = numero == 0 ? 0 : fines_[numero - 1];
        return std::string_view(datos_).substr(inicio, fines_[numero] - inicio);
    }
    std::uint32_t cantidad() const { return static_cast<std::uint32_t>(fines_.size()); }
    std::size_t bytes() const { return datos_.size(); }
    // Forgets every text but keeps the memory, so the next load of a similar list allocates nothing.
    void limpiar();

private:
    void crecer();
    std::size_t posicion(std::string_view texto) const;

    std::string datos_;
    std::vector<std::uint64_t> fines_; // where each text ends in datos_
    std::vector<std::uint32_t> tabla_; // open addressing: 0 free, otherwise number + 1
    std::size_t agregados_ = 0;
    bool buscar_repetidos_ = true;
};
