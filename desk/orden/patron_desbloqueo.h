#pragma once

#include <QPointF>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

// A device's 3×3 unlock pattern, drawn with the mouse from a dot through others, or typed: with the
// focus on it, the digits 1 to 9 add a dot as a phone's keypad reads (1 is the top left), Backspace
// takes back the last one and Delete clears it. Each dot counts once. Masked, it shows only that there is
// a pattern (a screen reader hears how many dots), never which dots nor in what order; only a stroke being
// drawn shows, for the hand that draws it.
class PatronDesbloqueo : public QWidget {
    Q_OBJECT
public:
    explicit PatronDesbloqueo(QWidget* padre);

    // The dots in order, numbered 0 to 8 from the top left: "0-1-4-7-8"; empty for none.
    QString texto() const;
    // A text that is no pattern is kept as it came, so that saving it unchanged stores it unchanged, and
    // shows as none until the pattern is drawn again.
    void poner_texto(const QString& texto);
    void vaciar();
    const std::vector<int>& puntos() const { return puntos_; }

    void enmascarar(bool oculto);
    bool oculto() const { return oculto_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void cambiado();

protected:
    void paintEvent(QPaintEvent* evento) override;
    void mousePressEvent(QMouseEvent* evento) override;
    void mouseMoveEvent(QMouseEvent* evento) override;
    void mouseReleaseEvent(QMouseEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;

private:
    QPointF centro(int punto) const;
    // The dot whose circle holds `lugar`; none between dots.
    std::optional<int> punto_en(QPointF lugar) const;
    // Adds the dots the stroke from the last place to `hasta` passes over, in the order it meets them.
    void seguir_trazo(QPointF hasta);
    bool agregar(int punto);
    void cambiar();
    // What a screen reader says of it: the dots as the digits that type them, or only how many when masked.
    void describir();

    std::vector<int> puntos_;
    std::optional<QString> ajeno_; // a stored text that is no pattern, until the pattern is drawn anew
    bool oculto_ = true;
    bool trazando_ = false;
    QPointF ultimo_lugar_;
};
