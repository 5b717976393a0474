#include "numeros.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <iterator>
#include <memory>

namespace store {

namespace {

struct CerrarBase {
    void operator()(sqlite3* base) const { sqlite3_close(base); }
};
struct FinalizarSentencia {
    void operator()(sqlite3_stmt* sentencia) const { sqlite3_finalize(sentencia); }
};

// SQLite's own reading of a number's text, as the amount column's REAL affinity applies it when the
// form's text is stored. For rare extreme values it differs from the exact reading in the last bit.
class LectorSqlite {
public:
    LectorSqlite()
    {
        sqlite3* base = nullptr;
        if (sqlite3_open_v2(":memory:", &base, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) ==
            SQLITE_OK)
            base_.reset(base);
        else
            sqlite3_close(base);
        sentencia_ = preparar("SELECT CAST(?1 AS REAL)");
        // A column of the amount's affinity, to see what storing a text there makes of it.
        if (base_)
            sqlite3_exec(base_.get(), "CREATE TABLE monto(m REAL)", nullptr, nullptr, nullptr);
        guardar_ = preparar("INSERT INTO monto(m) VALUES (?1) RETURNING m");
        vaciar_ = preparar("DELETE FROM monto");
    }

    // What storing `texto` in the amount's column keeps: a number, or the text itself.
    Valor guardado(const std::string& texto)
    {
        if (!guardar_ || !vaciar_)
            return texto;
        sqlite3_reset(guardar_.get());
        sqlite3_bind_text(guardar_.get(), 1, texto.data(), static_cast<int>(texto.size()), SQLITE_TRANSIENT);
        Valor valor = texto;
        if (sqlite3_step(guardar_.get()) == SQLITE_ROW) {
            switch (sqlite3_column_type(guardar_.get(), 0)) {
            case SQLITE_INTEGER:
            case SQLITE_FLOAT:
                valor = sqlite3_column_double(guardar_.get(), 0);
                break;
            case SQLITE_NULL:
                valor = std::monostate{};
                break;
            default:
                break;
            }
        }
        sqlite3_reset(guardar_.get());
        sqlite3_step(vaciar_.get());
        sqlite3_reset(vaciar_.get());
        return valor;
    }

    // Whether SQLite reads `texto` as exactly `valor`; true when it cannot be asked.
    bool lee_igual(const std::string& texto, double valor)
    {
        if (!sentencia_)
            return true;
        sqlite3_reset(sentencia_.get());
        sqlite3_bind_text(sentencia_.get(), 1, texto.data(), static_cast<int>(texto.size()),
                          SQLITE_TRANSIENT);
        if (sqlite3_step(sentencia_.get()) != SQLITE_ROW)
            return true;
        return sqlite3_column_double(sentencia_.get(), 0) == valor;
    }

private:
    using Sentencia = std::unique_ptr<sqlite3_stmt, FinalizarSentencia>;

    Sentencia preparar(const char* sql)
    {
        sqlite3_stmt* sentencia = nullptr;
        if (base_ && sqlite3_prepare_v2(base_.get(), sql, -1, &sentencia, nullptr) == SQLITE_OK)
            return Sentencia(sentencia);
        sqlite3_finalize(sentencia);
        return nullptr;
    }

    std::unique_ptr<sqlite3, CerrarBase> base_;
    Sentencia sentencia_;
    Sentencia guardar_;
    Sentencia vaciar_;
};

LectorSqlite& lector()
{
    // One per thread: SQLite's connection is not shared between threads here.
    thread_local LectorSqlite lector_hilo;
    return lector_hilo;
}

std::string mas_corto(double valor)
{
    char texto[32];
    const auto resultado = std::to_chars(std::begin(texto), std::end(texto), valor);
    return {texto, resultado.ptr};
}

} // namespace

std::string texto_numero(double valor)
{
    // SQLite reads 9e999 back as infinity; "inf" it would keep as text.
    if (std::isinf(valor))
        return valor > 0 ? "9e999" : "-9e999";
    std::string texto = mas_corto(valor);
    // The list asks only for the rows it paints, a statement step each.
    if (!std::isnan(valor) && !lector().lee_igual(texto, valor))
        texto = fmt::format("{:.17g}", valor);
    return texto;
}

Valor monto_guardado(const std::string& texto)
{
    return lector().guardado(texto);
}

std::string texto_dos_decimales(double valor)
{
    // fmt prints the exact binary value, so a true tie (0.125) goes to even and 2.675, stored as
    // 2.67499..., goes down, as it should.
    return fmt::format("{:.2f}", valor);
}

std::string texto_monto(const Valor& monto)
{
    struct Visitante {
        std::string operator()(std::monostate) const { return {}; }
        // Formatted as an integer: going through double would lose digits past 2^53.
        std::string operator()(std::int64_t entero) const { return fmt::format("{}.00", entero); }
        std::string operator()(double real) const { return texto_dos_decimales(real); }
        std::string operator()(const std::string& texto) const { return texto; }
    };
    return std::visit(Visitante{}, monto);
}

std::string texto_valor(const Valor& valor)
{
    struct Visitante {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(std::int64_t entero) const { return std::to_string(entero); }
        std::string operator()(double real) const { return texto_numero(real); }
        std::string operator()(const std::string& texto) const { return texto; }
    };
    return std::visit(Visitante{}, valor);
}

} // namespace store
