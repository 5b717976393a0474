#pragma once

#include "comun/fallo.h"

#include <memory>
#include <string_view>

// libharu's document handle, declared as hpdf.h declares it, so that only the writer's sources include it.
struct _HPDF_Doc_Rec;

// One libharu document as the writer makes them: compressed, with libharu's UTF-8 encoder known, so
// that the fonts and the properties may use it. Shared by the writer and its fonts, which both call
// libharu on it and must read its failures the same way.
//
// Every libharu failure becomes a Fallo (a std::runtime_error) when `comprobar` runs right after the
// call that failed, naming libharu's error code; libharu's sticky error is reset, so that a later
// failure reports its own cause.
class DocumentoHaru {
public:
    DocumentoHaru();
    // libharu's error handler holds this object's address.
    DocumentoHaru(const DocumentoHaru&) = delete;
    DocumentoHaru& operator=(const DocumentoHaru&) = delete;

    _HPDF_Doc_Rec* manejador() const { return documento_.get(); }

    // Throws, with `causa`, when the libharu call named `operacion` failed.
    void comprobar(std::string_view operacion, Causa causa = Causa::desconocida);

    // Where libharu's error handler records a failure until `comprobar` reads and resets it.
    struct ErrorRegistrado {
        unsigned long codigo = 0;
        unsigned long detalle = 0;
    };

private:
    struct Liberar {
        void operator()(_HPDF_Doc_Rec* documento) const;
    };

    // Declared before the document: libharu's error handler writes here until the document is freed.
    ErrorRegistrado error_;
    std::unique_ptr<_HPDF_Doc_Rec, Liberar> documento_;
};
