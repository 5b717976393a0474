#include "escritura_entera.h"
#include "exportar_tabla.h"

#include "archivo_seguro.h"

#include "store/numeros.h"

#include <fmt/format.h>
#include <xlsxwriter.h>

#include <cerrno>
#include <cmath>
#include <stdexcept>
#include <system_error>
#include <utility>

// The workbook: one sheet, "Órdenes", with the heading row in bold and kept in view, numbers as
// numbers, the form's dates as dates, and every other value as the text it is.
namespace exportar {

namespace {

// The bytes of `texto` that make at most `letras_maximas_celda` UTF-16 units; `texto` is valid UTF-8.
std::size_t medir_corte(const std::string& texto)
{
    std::size_t unidades = 0;
    std::size_t i = 0;
    while (i < texto.size()) {
        const auto primero = static_cast<unsigned char>(texto[i]);
        const std::size_t bytes = primero < 0x80 ? 1 : primero < 0xE0 ? 2 : primero < 0xF0 ? 3 : 4;
        const std::size_t cuenta = bytes == 4 ? 2 : 1;
        if (unidades + cuenta > letras_maximas_celda)
            break;
        unidades += cuenta;
        i += bytes;
    }
    return i;
}

class EscritorXlsx : public EscritorTabla {
public:
    EscritorXlsx(const std::filesystem::path& destino, std::vector<Columna> columnas)
        : escritura_(destino), columnas_(std::move(columnas))
    {
        // The library writes the hidden file by its name; it only ever holds the whole workbook.
        escritura_.soltar();
        lxw_workbook_options opciones{};
        // Each row goes to the disk as it is written, so a million take no more memory than one.
        opciones.constant_memory = LXW_TRUE;
        opciones.use_zip64 = LXW_TRUE;
        const std::string ruta = escritura_.temporal().string();
        libro_ = workbook_new_opt(ruta.c_str(), &opciones);
        if (!libro_)
            fallar_sistema("no se pudo empezar el libro");
        hoja_ = workbook_add_worksheet(libro_, "Órdenes");
        if (!hoja_)
            fallar_sistema("no se pudo empezar la hoja");
        encabezado_ = workbook_add_format(libro_);
        format_set_bold(encabezado_);
        formato_fecha_ = workbook_add_format(libro_);
        format_set_num_format(formato_fecha_, "yyyy-mm-dd");
        formato_importe_ = workbook_add_format(libro_);
        format_set_num_format(formato_importe_, "0.00");
        for (std::size_t c = 0; c < columnas_.size(); ++c) {
            const auto columna = static_cast<lxw_col_t>(c);
            comprobar(worksheet_set_column(hoja_, columna, columna, columnas_[c].fecha ? 12 : 18, nullptr));
        }
        worksheet_freeze_panes(hoja_, 1, 0);
        for (std::size_t c = 0; c < columnas_.size(); ++c)
            comprobar(worksheet_write_string(hoja_, 0, static_cast<lxw_col_t>(c), columnas_[c].titulo.c_str(),
                                             encabezado_));
        fila_ = 1;
    }

    ~EscritorXlsx() override
    {
        // Unfinished: the library's memory and its own temporary files go, and nothing is written.
        if (libro_)
            lxw_workbook_free(libro_);
    }

    void escribir_fila(std::span<const Valor> fila) override
    {
        if (fila_ >= LXW_ROW_MAX)
            throw std::length_error(fmt::format("un libro admite como mucho {} filas", LXW_ROW_MAX));
        for (std::size_t c = 0; c < fila.size(); ++c)
            escribir_celda(static_cast<lxw_col_t>(c), fila[c], c < columnas_.size() && columnas_[c].fecha);
        ++fila_;
    }

    std::size_t textos_recortados() const override { return recortados_; }

    void terminar() override
    {
        lxw_workbook* libro = std::exchange(libro_, nullptr);
        errno = 0;
        const lxw_error error = workbook_close(libro);
        if (error != LXW_NO_ERROR) {
            const int causa = errno;
            const std::error_code sistema(causa != 0 ? causa : EIO, std::generic_category());
            throw FalloArchivo(clasificar_error_escritura(sistema), sistema,
                               fmt::format("no se pudo escribir {}: {} ({})", escritura_.destino().string(),
                                           lxw_strerror(error), sistema.message()));
        }
        escritura_.confirmar();
    }

private:
    void escribir_celda(lxw_col_t columna, const Valor& valor, bool es_fecha)
    {
        switch (valor.tipo) {
        case Valor::Tipo::nulo:
            return;
        case Valor::Tipo::entero:
            comprobar(
                worksheet_write_number(hoja_, fila_, columna, static_cast<double>(valor.entero), nullptr));
            return;
        case Valor::Tipo::numero:
        case Valor::Tipo::importe:
            // A sheet has no infinity: it goes as the text the list shows for it.
            if (!std::isfinite(valor.numero)) {
                escribir_texto(columna, store::texto_numero(valor.numero));
                return;
            }
            comprobar(
                worksheet_write_number(hoja_, fila_, columna, valor.numero,
                                       valor.tipo == Valor::Tipo::importe ? formato_importe_ : nullptr));
            return;
        case Valor::Tipo::texto:
            if (es_fecha)
                if (const auto fecha = leer_fecha(valor.texto); fecha && fecha->anio >= 1900) {
                    lxw_datetime dia{fecha->anio, fecha->mes, fecha->dia, 0, 0, 0.0};
                    comprobar(worksheet_write_datetime(hoja_, fila_, columna, &dia, formato_fecha_));
                    return;
                }
            escribir_texto(columna, valor.texto);
            return;
        }
    }

    void escribir_texto(lxw_col_t columna, std::string_view texto)
    {
        celda_.clear();
        agregar_utf8_valido(celda_, texto);
        if (celda_.empty())
            return;
        if (celda_.size() > letras_maximas_celda) {
            const std::size_t corte = medir_corte(celda_);
            if (corte < celda_.size()) {
                celda_.resize(corte);
                ++recortados_;
            }
        }
        comprobar(worksheet_write_string(hoja_, fila_, columna, celda_.c_str(), nullptr));
    }

    void comprobar(lxw_error error)
    {
        if (error != LXW_NO_ERROR)
            throw std::runtime_error(fmt::format("no se pudo escribir {}: {}", escritura_.destino().string(),
                                                 lxw_strerror(error)));
    }

    [[noreturn]] void fallar_sistema(const char* paso)
    {
        const std::error_code error(errno != 0 ? errno : EIO, std::generic_category());
        throw FalloArchivo(clasificar_error_escritura(error), error,
                           fmt::format("no se pudo escribir {}: {}: {}", escritura_.destino().string(), paso,
                                       error.message()));
    }

    EscrituraEntera escritura_;
    std::vector<Columna> columnas_;
    lxw_workbook* libro_ = nullptr;
    lxw_worksheet* hoja_ = nullptr;
    lxw_format* encabezado_ = nullptr;
    lxw_format* formato_fecha_ = nullptr;
    lxw_format* formato_importe_ = nullptr;
    lxw_row_t fila_ = 0;
    std::string celda_;
    std::size_t recortados_ = 0;
};

} // namespace

std::unique_ptr<EscritorTabla> crear_escritor_xlsx(const std::filesystem::path& destino,
                                                   std::vector<Columna> columnas)
{
    return std::make_unique<EscritorXlsx>(destino, std::move(columnas));
}

} // namespace exportar
