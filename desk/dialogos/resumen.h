#pragma once

#include "document/resumen.h"
#include "store/almacen.h"
#include "store/resumen.h"

#include <QDate>
#include <QDialog>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class QCategoryAxis;
class QChart;
class QComboBox;
class QDateEdit;
class QLabel;
class QListWidget;
class QPushButton;

// An amount as a Spanish reader writes it: "$ 1.234.567,50", the cents rounded; "$ 0,00" for none.
QString escribir_monto(const store::Valor& monto);

// The amounts axis of a chart whose tallest bar is `mayor`: from 0 to `maximo` in steps of `paso`, a round
// amount (1, 2, 2.5 or 5 times a power of ten, whole pesos), `etiquetas` naming each step from 0 up. With
// nothing to show (0, negative, infinite, not a number) the axis still reads 0 to 1.000.
struct EscalaMontos {
    double maximo;
    double paso;
    QStringList etiquetas;
};
EscalaMontos elegir_escala_montos(double mayor);

// Every how many bars a label goes so that labels `ancho_etiqueta` wide, each with room for its own, fit
// `ancho_disponible`: 1 when all fit or the width is not known yet. Bars `por_mes` skip by 1, 2, 3, 4 or 6
// months or by whole years.
int elegir_salto_etiquetas(int barras, double ancho_disponible, double ancho_etiqueta, bool por_mes);

// The owner's figures of a chosen period: orders received and delivered, the delivered amount, what
// waits by status, the amounts kept as text, and the delivered amounts in bars; beside the delivered
// amount, what was collected in the period (payments net of refunds); beside them, what waits
// for someone now as the list counts it. Every reading of the
// store goes through `proteger` (the window's guard, which says what failed); "Imprimir" asks
// `imprimir` for the sheet of what is shown.
class DialogoResumen : public QDialog {
    // So that the window finds it by its own type: without it, any dialog would pass for it.
    Q_OBJECT

public:
    enum class Eleccion { hoy, semana, mes_actual, mes, rango };

    DialogoResumen(QWidget* padre, store::Almacen& almacen, QDate hoy,
                   std::function<void(const std::function<void()>&)> proteger,
                   std::function<void(const HojaResumen&, const std::string& archivo)> imprimir);

    // Reads the figures of the chosen period afresh.
    void calcular();
    // What waits for someone as the list's buttons count it, whatever the period: "Por avisar", "Sin
    // retirar" and "Vencidas", in that order; none, said "—", while the list has not read the orders'
    // details yet.
    void mostrar_pendientes(const std::optional<std::array<int, 3>>& cuentas);
    // Offers "Caja…" beside the period, which hands `abrir` the days shown.
    void ofrecer_caja(std::function<void(QDate desde, QDate hasta)> abrir);
    // The shown figures as the printed sheet words them, and the name it is published under.
    HojaResumen hoja() const;
    std::string nombre_archivo() const;

private:
    store::Periodo periodo_elegido() const;
    void mostrar(const store::Resumen& resumen);
    void mostrar_barras(const store::Resumen& resumen);
    void etiquetar_barras();

    store::Almacen& almacen_;
    QDate hoy_;
    std::function<void(const std::function<void()>&)> proteger_;
    std::function<void(const HojaResumen&, const std::string&)> imprimir_;
    std::optional<store::Resumen> resumen_;
    std::int64_t cobrado_ = 0; // the period's payments net of refunds
    std::function<void(QDate, QDate)> abrir_caja_;

    QComboBox* periodo_;
    QDateEdit* mes_;
    QDateEdit* desde_;
    QDateEdit* hasta_;
    QLabel* titulo_;
    QLabel* recibidas_;
    QLabel* entregadas_;
    QLabel* monto_;
    QLabel* cobrado_etiqueta_;
    QLabel* notas_;
    std::array<QLabel*, 3> pendientes_{};
    QListWidget* en_espera_;
    QListWidget* montos_texto_;
    QChart* grafico_;
    QCategoryAxis* eje_barras_ = nullptr;
    QStringList etiquetas_barras_;
    bool barras_por_mes_ = false;
    int salto_etiquetas_ = 0;
    QPushButton* boton_imprimir_;
    QPushButton* boton_caja_;
};
