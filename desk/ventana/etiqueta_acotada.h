#pragma once

#include <QLabel>
#include <QStringList>

// A label that takes the same room whatever it says, so that nothing around it moves when it changes:
// a fixed number of lines of its font, its text wrapped at words within them, and what does not fit cut
// with "…" and shown whole as its tooltip. `text()` keeps the whole text.
class EtiquetaAcotada : public QLabel {
public:
    EtiquetaAcotada(int renglones, QWidget* padre);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Whether the text is cut at the label's width.
    bool cortada() const;

protected:
    bool event(QEvent* evento) override;
    void changeEvent(QEvent* evento) override;
    void paintEvent(QPaintEvent* evento) override;

private:
    // The lines shown at the label's width, the last one cut when the rest does not fit in it.
    QStringList renglones_visibles(bool* cortada) const;
    void fijar_alto();

    int renglones_;
};
