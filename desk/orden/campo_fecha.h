#pragma once

#include <QDate>
#include <QWidget>

class QCalendarWidget;
class QLineEdit;
class QMenu;
class QToolButton;

// A date entry with a drop-down calendar. Unlike QDateEdit it can be empty, and it shows whatever
// text it is given or the user types: the form reads that text as it stands, so an odd stored date
// is shown and saved back unchanged rather than silently replaced. The calendar writes its pattern,
// yyyy-MM-dd unless it is given another.
class CampoFecha : public QWidget {
public:
    static constexpr const char* patron = "yyyy-MM-dd";

    explicit CampoFecha(QWidget* padre = nullptr, const QString& formato = QString::fromLatin1(patron));

    QString text() const;
    void setText(const QString& texto);
    void clear();
    void setDate(const QDate& fecha);
    // The date the text gives, invalid when it is not a date in the pattern.
    QDate date() const;
    const QString& formato() const { return formato_; }

    // Opens the calendar at the shown date, or at `fecha_por_defecto` when none is shown.
    void abrir_calendario();
    void establecer_fecha_por_defecto(const QDate& fecha) { fecha_por_defecto_ = fecha; }

    QLineEdit* editor() const { return editor_; }
    // The drop-down calendar; made the first time it opens, so none before.
    QCalendarWidget* calendario() const { return calendario_; }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void crear_calendario();

    QString formato_;
    QLineEdit* editor_;
    QToolButton* boton_;
    QMenu* menu_ = nullptr;
    QCalendarWidget* calendario_ = nullptr;
    QDate fecha_por_defecto_ = QDate::currentDate();
};
