#pragma once

#include <QObject>
#include <QSize>

#include <vector>

class QTableView;
class QWidget;

// The list takes whatever the window gains over its first size, so that a wider window shows wider
// columns and a taller one more rows; at the first size, or smaller, it keeps its own. The width it
// gains goes to the columns that grow, shared evenly, so that they fill it as they fill it at the
// first size; a column resized by hand keeps what the user gave or took at every size.
class AjusteLista : public QObject {
public:
    AjusteLista(QWidget* ventana, QTableView* lista, std::vector<int> crecen);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void repartir();
    // What the width gained over the first size adds to this column.
    int parte(int columna) const;

    QSize base_ventana_;
    QSize base_lista_;
    QTableView* lista_;
    std::vector<int> crecen_;
    // Each column's width at the first size: as made, or as the user left it since.
    std::vector<int> propios_;
    int ganado_ = 0;
    bool repartiendo_ = false;
};
