/*
 * Draws made-up repair orders from one 64-bit state and bulk-loads them into a SQLite file. Each
 * order starts from an appliance entry that fixes which brands, faults and repairs may go with it,
 * and the remaining fields are drawn by weighted cases. Every draw advances the same state, so
 * adding, dropping or reordering a draw, or editing a list, changes the orders a seed gives and
 * calls for a new version_generador. The database writer pulls one order at a time, binds its
 * strings without copying them and renames the finished file into place.
 */
#include "generador.h"

#include "store/sqlite/esquema.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <new>
#include <span>
#include <stdexcept>
#include <string_view>

namespace generador {

namespace {

using Lista = std::span<const std::string_view>;

// Ties a product to the lists that make sense for it, so a drawn order never pairs a printer with
// a fridge fault. It holds only views, which stay valid because the tables below have static
// storage.
struct Equipo {
    std::string_view producto;
    Lista marcas;
    Lista fallas;
    Lista reparaciones;
};

// Accents, ñ and names inside names (Ana, Mariana, Juliana) are what the client search must cope with.
constexpr std::string_view nombres[] = {
    "José",     "María",  "Ana",      "Mariana", "Juan",    "Luis",    "Carlos",   "Jorge",
    "Lucía",    "Sofía",  "Andrés",   "Jesús",   "Ramón",   "Rocío",   "Inés",     "Héctor",
    "Óscar",    "Víctor", "Raúl",     "Pedro",   "Rosa",    "Carmen",  "Verónica", "Julián",
    "Adrián",   "Martín", "Iván",     "Susana",  "Juliana", "Diana",   "Liliana",  "Pablo",
    "Gabriela", "Ángel",  "Patricia", "Germán",  "Tomás",   "Joaquín", "Begoña",   "Elena",
    "Ana Luz",  "Nuria",  "Fernando", "Silvia",  "Íñigo",   "Mónica",  "Sebastián"};
constexpr std::string_view apellidos[] = {
    "Pérez",   "Núñez",   "García",    "Rodríguez", "González", "Fernández", "López",       "Martínez",
    "Sánchez", "Gómez",   "Díaz",      "Álvarez",   "Muñoz",    "Jiménez",   "Ruiz",        "Castaño",
    "Ibáñez",  "Peña",    "Ordóñez",   "Quiñones",  "Santana",  "Vargas",    "Castro",      "Rojas",
    "Morales", "Ortiz",   "Gutiérrez", "Domínguez", "Vázquez",  "Ramírez",   "Torres",      "Flores",
    "Benítez", "Herrera", "Medina",    "Cortés",    "Avendaño", "Cruz",      "de la Fuente"};

// Entries are drawn with equal chance by index, so the length and the order of each list are part
// of what a seed produces.
constexpr std::string_view marcas_tv[] = {"Samsung", "LG", "Sony", "TCL", "Hisense", "Panasonic"};
constexpr std::string_view marcas_celular[] = {"Samsung", "Motorola", "Xiaomi", "Apple", "Huawei", "Oppo"};
constexpr std::string_view marcas_laptop[] = {"HP", "Lenovo", "Dell", "Asus", "Acer", "Apple"};
constexpr std::string_view marcas_cocina[] = {"Oster", "Black+Decker", "Philips", "Hamilton Beach", "Imusa"};
constexpr std::string_view marcas_linea_blanca[] = {"Mabe", "Whirlpool", "LG", "Samsung", "Electrolux"};
constexpr std::string_view marcas_impresora[] = {"Epson", "HP", "Canon", "Brother"};
constexpr std::string_view marcas_consola[] = {"Sony", "Nintendo", "Microsoft"};

constexpr std::string_view fallas_pantalla[] = {"No enciende",      "Pantalla rota",
                                                "No da imagen",     "Líneas en la pantalla",
                                                "Se reinicia solo", "No tiene sonido"};
constexpr std::string_view reparaciones_pantalla[] = {
    "Cambio de fuente de poder",     "Cambio de pantalla",        "Cambio de tira LED",
    "Reparación de placa principal", "Actualización de software", "Cambio de parlantes"};
constexpr std::string_view fallas_celular[] = {
    "No carga",       "Pantalla rota",        "Se moja", "No enciende", "Batería dura poco",
    "No tiene señal", "Micrófono no funciona"};
constexpr std::string_view reparaciones_celular[] = {"Cambio de pin de carga",
                                                     "Cambio de pantalla y táctil",
                                                     "Limpieza de placa por humedad",
                                                     "Cambio de batería",
                                                     "Cambio de antena",
                                                     "Cambio de micrófono"};
constexpr std::string_view fallas_laptop[] = {"No enciende",  "Teclado no responde", "Se calienta y se apaga",
                                              "Bisagra rota", "No carga la batería", "Muy lenta"};
constexpr std::string_view reparaciones_laptop[] = {
    "Cambio de teclado",  "Limpieza y cambio de pasta térmica", "Cambio de bisagras", "Cambio de cargador",
    "Cambio a disco SSD", "Reinstalación del sistema"};
constexpr std::string_view fallas_motor[] = {"No enciende",     "Hace ruido", "Motor no gira",
                                             "Huele a quemado", "Bota agua",  "Se detiene sola"};
constexpr std::string_view reparaciones_motor[] = {"Cambio de carbones",    "Cambio de motor",
                                                   "Cambio de rodamientos", "Cambio de interruptor",
                                                   "Cambio de empaque",     "Cambio de cuchillas"};
constexpr std::string_view fallas_microondas[] = {"No calienta", "Bota chispas", "Plato no gira",
                                                  "No enciende", "Panel no responde"};
constexpr std::string_view reparaciones_microondas[] = {"Cambio de magnetrón", "Cambio de mica",
                                                        "Cambio de motor del plato", "Cambio de fusible",
                                                        "Cambio de panel de control"};
constexpr std::string_view fallas_calor[] = {"No calienta", "No enciende", "Se apaga sola", "Bota agua"};
constexpr std::string_view reparaciones_calor[] = {"Cambio de resistencia", "Cambio de termostato",
                                                   "Cambio de fusible térmico", "Cambio de empaque"};
constexpr std::string_view fallas_frio[] = {"No enfría", "Hace ruido", "Bota agua", "Congela demasiado"};
constexpr std::string_view reparaciones_frio[] = {"Carga de gas", "Cambio de compresor",
                                                  "Cambio de termostato", "Limpieza de desagüe"};
constexpr std::string_view fallas_impresora[] = {"Atasca el papel", "No imprime", "Imprime con rayas",
                                                 "Error de cartuchos"};
constexpr std::string_view reparaciones_impresora[] = {"Limpieza de cabezal", "Cambio de rodillos",
                                                       "Cambio de almohadillas", "Reseteo de contador"};

// Products may share lists: Tablet draws from the phone tables and Monitor from the television
// ones. Each product has the same chance, one in fifteen.
constexpr Equipo equipos[] = {
    {"Televisor", marcas_tv, fallas_pantalla, reparaciones_pantalla},
    {"Celular", marcas_celular, fallas_celular, reparaciones_celular},
    {"Laptop", marcas_laptop, fallas_laptop, reparaciones_laptop},
    {"Tablet", marcas_celular, fallas_celular, reparaciones_celular},
    {"Monitor", marcas_tv, fallas_pantalla, reparaciones_pantalla},
    {"Licuadora", marcas_cocina, fallas_motor, reparaciones_motor},
    {"Batidora", marcas_cocina, fallas_motor, reparaciones_motor},
    {"Lavadora", marcas_linea_blanca, fallas_motor, reparaciones_motor},
    {"Ventilador", marcas_cocina, fallas_motor, reparaciones_motor},
    {"Microondas", marcas_linea_blanca, fallas_microondas, reparaciones_microondas},
    {"Refrigerador", marcas_linea_blanca, fallas_frio, reparaciones_frio},
    {"Plancha", marcas_cocina, fallas_calor, reparaciones_calor},
    {"Cafetera", marcas_cocina, fallas_calor, reparaciones_calor},
    {"Impresora", marcas_impresora, fallas_impresora, reparaciones_impresora},
    {"Consola de videojuegos", marcas_consola, fallas_pantalla, reparaciones_pantalla},
};

// The empty entry leaves one in four of the SIN REPARACION orders with no repair text.
constexpr std::string_view sin_arreglo[] = {"No tiene reparación", "Repuesto descontinuado",
                                            "Cliente no aceptó el presupuesto", ""};
// Amounts as people type them when they are not a number the program can add up.
constexpr std::string_view montos_texto[] = {"", "a convenir", "pendiente", "gratis", "$150"};

// Takes built-in arrays, whose size is known at compile time, and returns a reference into the
// table, so nothing is copied.
template <typename T, std::size_t N> const T& elegir(GeneradorOrdenes& g, const T (&lista)[N])
{
    return lista[g.sortear_menor(N)];
}

// Takes the lists held by an Equipo, whose size is known only at run time. The list must not be
// empty: a limit of 0 still draws index 0.
std::string_view elegir(GeneradorOrdenes& g, Lista lista)
{
    return lista[g.sortear_menor(lista.size())];
}

// Two-byte UTF-8 letters of Latin-1 (á, ñ, Ü ...) change case by 0x20 in their second byte, as ASCII does.
void cambiar_mayusculas(std::string& texto, bool mayusculas)
{
    // Works on the bytes in place and never changes the length. For example á is C3 A1, and A1 -
    // 20 = 81 gives C3 81, which is Á. The exclusions are B7 and 97, the signs ÷ and ×, which are
    // not letters. The ranges also stop short of ÿ, whose capital lies outside this block, and ß,
    // which has no partner here.
    for (std::size_t i = 0; i < texto.size(); ++i) {
        auto c = static_cast<unsigned char>(texto[i]);
        if (c == 0xC3 && i + 1 < texto.size()) {
            // Advancing i here consumes the second byte, so the loop does not look at it again as
            // a character of its own.
            auto& siguiente = texto[++i];
            auto s = static_cast<unsigned char>(siguiente);
            if (mayusculas && s >= 0xA0 && s <= 0xBE && s != 0xB7)
                siguiente = static_cast<char>(s - 0x20);
            else if (!mayusculas && s >= 0x80 && s <= 0x9E && s != 0x97)
                siguiente = static_cast<char>(s + 0x20);
        } else if (mayusculas && c >= 'a' && c <= 'z') {
            texto[i] = static_cast<char>(c - 0x20);
        } else if (!mayusculas && c >= 'A' && c <= 'Z') {
            texto[i] = static_cast<char>(c + 0x20);
        }
    }
}

// Appends the number in decimal, padded with zeros up to cifras_minimas and never cut: 7 with a
// minimum of 2 gives "07", 504 gives "504". The buffer has room for the 20 digits of the largest
// 64-bit value; the callers here ask for a minimum of at most 4.
void anadir_numero(std::string& texto, std::size_t numero, int cifras_minimas = 1)
{
    char cifras[24];
    const int largo = std::snprintf(cifras, sizeof cifras, "%0*zu", cifras_minimas, numero);
    texto.append(cifras, static_cast<std::size_t>(largo));
}

// Deleters, so that the connection and the statement are released when an exception leaves
// generar_base_datos.
struct CerrarBase {
    void operator()(sqlite3* base) const { sqlite3_close(base); }
};
struct FinalizarSentencia {
    void operator()(sqlite3_stmt* sentencia) const { sqlite3_finalize(sentencia); }
};

// Call it right after the SQLite call it checks, since sqlite3_errmsg describes the connection's
// latest error. A step that inserts a row ends in SQLITE_DONE rather than SQLITE_OK, hence the
// expected code as a parameter.
void comprobar(sqlite3* base, int rc, int esperado = SQLITE_OK)
{
    if (rc != esperado)
        throw std::runtime_error(std::string("generador: ") + sqlite3_errmsg(base));
}

void ejecutar(sqlite3* base, const char* sql)
{
    comprobar(base, sqlite3_exec(base, sql, nullptr, nullptr, nullptr));
}

} // namespace

// The state only moves by a fixed odd step, wrapping modulo 2^64, and the shifts and
// multiplications scramble a copy of it. Any seed works, 0 included.
std::uint64_t GeneradorOrdenes::sortear()
{
    // splitmix64
    std::uint64_t z = (estado_ += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

std::size_t GeneradorOrdenes::sortear_menor(std::size_t limite)
{
    // Lemire's multiply-shift: no division, and the bias is far below what any test could notice.
    const auto producto = static_cast<unsigned __int128>(sortear()) * limite;
    // The high half of the 128-bit product is draw * limite / 2^64 rounded down, so it stays below
    // limite: a draw of 2^63 with a limit of 100 gives 50. Each call uses exactly one draw.
    return static_cast<std::size_t>(producto >> 64);
}

// Of 100 values of forma, 0 to 9 leave the first name alone, 10 to 69 add one surname and 70 to 99
// add two, which may turn out equal.
void GeneradorOrdenes::sortear_nombre()
{
    std::string& nombre = orden_.nombre;
    nombre.assign(elegir(*this, nombres));
    const std::size_t forma = sortear_menor(100);
    if (forma >= 10) {
        nombre += ' ';
        nombre += elegir(*this, apellidos);
    }
    if (forma >= 70) {
        nombre += ' ';
        nombre += elegir(*this, apellidos);
    }
    // About 10 % of the names go to capitals and 4 % to lower case; the rest keep the spelling of
    // the tables.
    const std::size_t caja = sortear_menor(100);
    if (caja < 10)
        cambiar_mayusculas(nombre, true);
    else if (caja < 14)
        cambiar_mayusculas(nombre, false);
}

// Offsets run from 0 to 2554 days, so dates go from 2018-01-01 to 2024-12-29. The zero padding
// gives YYYY-MM-DD, whose text order is also date order.
void GeneradorOrdenes::sortear_fecha()
{
    using namespace std::chrono;
    constexpr auto inicio = sys_days(year{2018} / January / 1);
    const year_month_day dia(inicio + days(static_cast<int>(sortear_menor(7 * 365))));
    orden_.fecha.clear();
    anadir_numero(orden_.fecha, static_cast<std::size_t>(static_cast<int>(dia.year())), 4);
    orden_.fecha += '-';
    anadir_numero(orden_.fecha, static_cast<unsigned>(dia.month()), 2);
    orden_.fecha += '-';
    anadir_numero(orden_.fecha, static_cast<unsigned>(dia.day()), 2);
}

// Out of 1000 values of tipo, 10 give a decimal comma, 10 a text from montos_texto, 580 a whole
// number, 200 one decimal and 200 two decimals.
void GeneradorOrdenes::sortear_monto()
{
    std::string& monto = orden_.monto;
    monto.clear();
    const std::size_t tipo = sortear_menor(1000);
    // Runs from "5,00" to "504,99".
    if (tipo < 10) {
        anadir_numero(monto, 5 + sortear_menor(500));
        monto += ',';
        anadir_numero(monto, sortear_menor(100), 2);
        return;
    }
    if (tipo < 20) {
        monto.assign(elegir(*this, montos_texto));
        return;
    }
    // The whole part lies between 20 and 3000, both included.
    anadir_numero(monto, 20 + sortear_menor(2981));
    // The decimals start at 1, so a point is never followed by zeros alone: one digit gives .1 to
    // .9, two digits .01 to .99.
    if (tipo >= 600 && tipo < 800) {
        monto += '.';
        anadir_numero(monto, 1 + sortear_menor(9));
    } else if (tipo >= 800) {
        monto += '.';
        anadir_numero(monto, 1 + sortear_menor(99), 2);
    }
}

// Rewrites the one orden_ in place, which lets its strings reuse their memory. Every field must
// therefore be assigned or cleared on every path, or it would keep the text of the previous order.
const Orden& GeneradorOrdenes::siguiente()
{
    const Equipo& equipo = elegir(*this, equipos);
    sortear_fecha();
    sortear_nombre();
    orden_.producto.assign(equipo.producto);
    orden_.marca.assign(elegir(*this, equipo.marcas));
    // Three in four brands get a model of two letters and a number from 10 to 9999, as in "Sony
    // KD4300". Each letter is appended in its own statement, which fixes the order of the draws.
    if (sortear_menor(100) < 75) {
        orden_.marca += ' ';
        orden_.marca += static_cast<char>('A' + sortear_menor(26));
        orden_.marca += static_cast<char>('A' + sortear_menor(26));
        anadir_numero(orden_.marca, 10 + sortear_menor(9990));
    }
    orden_.falla.assign(elegir(*this, equipo.fallas));

    // Waiting orders have no repair yet; some checked ones do not either.
    const std::size_t estado = sortear_menor(100);
    // Drawn for every order, even when the state then discards it; skipping it in those cases
    // would shift all later draws.
    const std::string_view reparacion = elegir(*this, equipo.reparaciones);
    if (estado < 15) {
        orden_.estado = "POR REVISAR";
        orden_.reparacion.clear();
    } else if (estado < 30) {
        orden_.estado = "REVISADO";
        // One checked order in three has no repair yet.
        orden_.reparacion.assign(sortear_menor(3) == 0 ? std::string_view() : reparacion);
    } else if (estado < 50) {
        orden_.estado = "REPARADO";
        orden_.reparacion.assign(reparacion);
    } else if (estado < 95) {
        orden_.estado = "ENTREGADO";
        orden_.reparacion.assign(reparacion);
    } else {
        orden_.estado = "SIN REPARACION";
        orden_.reparacion.assign(elegir(*this, sin_arreglo));
    }
    sortear_monto();
    return orden_;
}

// A failure throws and leaves any existing archivo untouched, with at most the partial file beside
// it. A cantidad of 0 yields a database with the table and no rows.
void generar_base_datos(const std::filesystem::path& archivo, std::size_t cantidad, std::uint64_t semilla)
{
    // Grouping inserts spares a commit per row: 250,000 orders take three transactions, the last
    // with 50,000.
    constexpr std::size_t filas_por_transaccion = 100'000;
    std::filesystem::path provisional = archivo;
    provisional += ".parcial";
    // A partial file left by an interrupted run would otherwise be opened with its old contents.
    // Removing a file that is not there is no error.
    std::filesystem::remove(provisional);
    {
        sqlite3* crudo = nullptr;
        const int rc =
            sqlite3_open_v2(provisional.c_str(), &crudo, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        // Owned before rc is checked, because sqlite3_open_v2 usually hands back a connection even
        // when it fails, and that one must be closed too. It is null only when memory ran out.
        const std::unique_ptr<sqlite3, CerrarBase> base(crudo);
        if (!crudo)
            throw std::bad_alloc();
        comprobar(crudo, rc);
        // Nothing to recover if the generator dies: the partial file is thrown away.
        ejecutar(crudo, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF");
        ejecutar(crudo, store::sql::crear_tabla);

        sqlite3_stmt* sentencia_cruda = nullptr;
        comprobar(crudo, sqlite3_prepare_v2(crudo, store::sql::insertar, -1, &sentencia_cruda, nullptr));
        // Declared after the connection so that it is destroyed first: sqlite3_close refuses to
        // close while a statement is still open.
        const std::unique_ptr<sqlite3_stmt, FinalizarSentencia> sentencia(sentencia_cruda);

        GeneradorOrdenes generador(semilla);
        for (std::size_t hechas = 0; hechas < cantidad;) {
            ejecutar(crudo, "BEGIN");
            for (std::size_t i = 0; i < filas_por_transaccion && hechas < cantidad; ++i, ++hechas) {
                const Orden& orden = generador.siguiente();
                int indice = 1;
                // Parameters count from 1, and this list must follow the column order of the
                // insert statement. SQLITE_STATIC makes SQLite keep the pointers without copying,
                // which holds because the order does not change until the next siguiente(), after
                // the step has run.
                for (const std::string* valor :
                     {&orden.fecha, &orden.nombre, &orden.producto, &orden.marca, &orden.falla,
                      &orden.reparacion, &orden.estado, &orden.monto})
                    comprobar(crudo, sqlite3_bind_text(sentencia_cruda, indice++, valor->data(),
                                                       static_cast<int>(valor->size()), SQLITE_STATIC));
                comprobar(crudo, sqlite3_step(sentencia_cruda), SQLITE_DONE);
                // A statement that has been stepped must be reset before new values can be bound
                // to it.
                comprobar(crudo, sqlite3_reset(sentencia_cruda));
            }
            ejecutar(crudo, "COMMIT");
        }
    }
    // The block above has already closed the connection, so the file is complete; the rename then
    // replaces any earlier archivo in one step.
    std::filesystem::rename(provisional, archivo);
}

} // namespace generador
