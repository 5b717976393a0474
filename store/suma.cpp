#include "suma.h"

#include <sqlite3.h>

#include <cmath>
#include <memory>
#include <stdexcept>

namespace store {

namespace {

// Past 2^52 an integer is split before it becomes a double, as SQLite does, to lose no digit.
constexpr std::int64_t limite_entero_exacto = 4503599627370496LL;

struct CerrarBase {
    void operator()(sqlite3* base) const { sqlite3_close(base); }
};
struct FinalizarSentencia {
    void operator()(sqlite3_stmt* sentencia) const { sqlite3_finalize(sentencia); }
};

// SUM over one bound value: the value as the aggregate itself reads it.
constexpr const char* sumar_un_valor = "SELECT SUM(?1)";

} // namespace

Suma::Suma(FormaSuma forma) : compensada_(forma == FormaSuma::compensada) {}

void Suma::iniciar_compensada(std::int64_t entero)
{
    if (entero <= -limite_entero_exacto || entero >= limite_entero_exacto) {
        const std::int64_t pequeno = entero % 16384;
        real_ = static_cast<double>(entero - pequeno);
        error_ = static_cast<double>(pequeno);
    } else {
        real_ = static_cast<double>(entero);
        error_ = 0.0;
    }
}

void Suma::paso_compensado(double valor)
{
    // The grouping of each line is SQLite's: another one rounds differently.
    const double s = real_;
    const double t = s + valor;
    if (std::fabs(s) > std::fabs(valor))
        error_ += (s - t) + valor;
    else
        error_ += (valor - t) + s;
    real_ = t;
}

void Suma::paso_compensado_entero(std::int64_t valor)
{
    if (valor <= -limite_entero_exacto || valor >= limite_entero_exacto) {
        const std::int64_t pequeno = valor % 16384;
        paso_compensado(static_cast<double>(valor - pequeno));
        paso_compensado(static_cast<double>(pequeno));
    } else {
        paso_compensado(static_cast<double>(valor));
    }
}

void Suma::agregar_real(double valor)
{
    ++cantidad_;
    if (!compensada_) {
        real_ += valor;
        aproximada_ = true;
        return;
    }
    if (!aproximada_) {
        iniciar_compensada(entero_);
        aproximada_ = true;
    } else {
        desbordada_ = false;
    }
    paso_compensado(valor);
}

void Suma::agregar_entero(std::int64_t valor)
{
    ++cantidad_;
    if (!compensada_) {
        real_ += static_cast<double>(valor);
        std::int64_t suma = 0;
        if (!aproximada_ && !desbordada_) {
            if (__builtin_add_overflow(entero_, valor, &suma))
                desbordada_ = true;
            else
                entero_ = suma;
        }
        return;
    }
    std::int64_t suma = 0;
    if (aproximada_) {
        paso_compensado_entero(valor);
    } else if (!__builtin_add_overflow(entero_, valor, &suma)) {
        entero_ = suma;
    } else {
        desbordada_ = true;
        iniciar_compensada(entero_);
        aproximada_ = true;
        paso_compensado_entero(valor);
    }
}

Valor Suma::resultado() const
{
    if (cantidad_ == 0)
        return {};
    if (desbordada_)
        throw std::overflow_error("integer overflow");
    if (!aproximada_)
        return entero_;
    const double total = compensada_ && std::isfinite(error_) ? real_ + error_ : real_;
    // SQLite keeps no NaN: infinities that cancel give NULL.
    if (std::isnan(total))
        return {};
    return total;
}

std::vector<Valor> valores_en_suma(const std::vector<std::string_view>& textos)
{
    std::vector<Valor> valores;
    valores.reserve(textos.size());
    if (textos.empty())
        return valores;
    sqlite3* crudo = nullptr;
    const int abierta =
        sqlite3_open_v2(":memory:", &crudo, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    const std::unique_ptr<sqlite3, CerrarBase> base(crudo);
    sqlite3_stmt* cruda = nullptr;
    if (abierta != SQLITE_OK || sqlite3_prepare_v2(crudo, sumar_un_valor, -1, &cruda, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("valores_en_suma: ") +
                                 (crudo ? sqlite3_errmsg(crudo) : "sin memoria"));
    const std::unique_ptr<sqlite3_stmt, FinalizarSentencia> sentencia(cruda);
    for (const std::string_view texto : textos) {
        sqlite3_reset(cruda);
        sqlite3_bind_text(cruda, 1, texto.data(), static_cast<int>(texto.size()), SQLITE_STATIC);
        if (sqlite3_step(cruda) != SQLITE_ROW)
            throw std::runtime_error(std::string("valores_en_suma: ") + sqlite3_errmsg(crudo));
        switch (sqlite3_column_type(cruda, 0)) {
        case SQLITE_INTEGER:
            valores.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(cruda, 0)));
            break;
        case SQLITE_NULL:
            valores.emplace_back();
            break;
        default:
            valores.emplace_back(sqlite3_column_double(cruda, 0));
        }
    }
    return valores;
}

} // namespace store
