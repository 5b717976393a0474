#pragma once

#include "almacen.h"
#include "servidor.h"

#include "comun/fallo.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

// The boundary between the program and the server's module (libbruvela_postgres.so), both built from
// these headers. The module exports one C function, `bruvela_modulo_postgres`; it answers a table of
// operations whose first field says which version of this interface it is. The program reads that field
// first and refuses any other version, so that a module of another build is never called.
namespace store {

// Raise it whenever the table below changes, or any type that goes through it: `Desenlace`,
// `FalloModulo`, `Causa`, `Almacen` (its virtual functions and the types they take), `PruebaConexion`,
// `TallerServidor`, `AvanceCopia`, `ResumenCopia`.
constexpr std::uint32_t version_modulo_servidor = 3;

constexpr const char* nombre_entrada_modulo_servidor = "bruvela_modulo_postgres";

// The one entry: a C signature, so that any module can be asked it. Answers the module's table (a
// `ModuloServidor` of the version its first field says), or null when it has none to offer.
// `version_pedida` is the program's: a module that still kept an older table could answer with it.
using EntradaModuloServidor = const void* (*)(std::uint32_t version_pedida);

// How an operation of the module ended. No exception leaves the module: each operation catches what
// it throws and tells it here, and the program throws it again on its side (store/modulos.cpp).
enum class Desenlace : std::uint32_t {
    hecho,
    fallo,          // a `Fallo`: its cause and message
    fallo_servidor, // a `postgres::FalloServidor`: its cause, message and SQLSTATE
    interrumpida,   // a `LecturaInterrumpida`
    otra,           // any other exception: its message, when it had one
};

// What a failed operation threw, filled by the module.
struct FalloModulo {
    Causa causa = Causa::desconocida;
    std::string mensaje;
    std::string estado; // the SQLSTATE of a `fallo_servidor`
};

// The module's operations. They take the program's own types by pointer: both sides are built from the
// same headers, which the version guards. A store the module opens is a C++ object whose virtual calls
// do throw, `Fallo` and `LecturaInterrumpida` as every store does: they are made from the program's side,
// on the same C++ runtime; the rule that nothing is thrown across is for these entry functions.
struct ModuloServidor {
    std::uint32_t version; // first in every version: the one field read before the version is known

    // Opens a store on the setting; `*almacen` is the caller's to delete.
    Desenlace (*abrir)(const char* conexion, Almacen** almacen, FalloModulo* fallo) noexcept;
    // `contrasena` may be null: the one kept for the session, or libpq's own places, are used.
    Desenlace (*probar)(const char* conexion, const char* contrasena, PruebaConexion* prueba,
                        FalloModulo* fallo) noexcept;
    Desenlace (*recordar_contrasena)(const char* conexion, const char* contrasena,
                                     FalloModulo* fallo) noexcept;
    // `taller` and `avance` may be null. `origen` and `avance` are the program's and may throw; what they
    // throw comes back as any other failure.
    Desenlace (*copiar)(Almacen* origen, const TallerServidor* taller, const char* destino,
                        const AvanceCopia* avance, ResumenCopia* resumen, FalloModulo* fallo) noexcept;
};

static_assert(std::is_standard_layout_v<ModuloServidor> && offsetof(ModuloServidor, version) == 0,
              "the version must be readable before the rest of the table is known");

} // namespace store
