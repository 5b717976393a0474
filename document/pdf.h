#pragma once

#include "escritor_pdf.h"
#include "taller.h"

#include <string>
#include <vector>

// The workshop's page frame: the logo, the workshop's name, its lines under it and today's date at
// the top of every page, the page's number at the bottom.
class PDF : public EscritorPdf {
public:
    // The footer's line starts this far above the bottom edge; the body must end above it.
    static constexpr double alto_pie = 15.0;
    // Each of the workshop's lines under its name takes this much of the page.
    static constexpr double alto_linea_taller = 5.0;

    explicit PDF(const DatosTaller& taller);

protected:
    void header() override;
    void footer() override;

private:
    std::string nombre_;
    std::vector<std::string> lineas_; // only the ones that print
};
