#pragma once

#include "escritor_pdf.h"

// The workshop's page frame: the logo, the company name and today's date at the top of every page,
// its number at the bottom.
class PDF : public EscritorPdf {
public:
    // The footer's line starts this far above the bottom edge; the body must end above it.
    static constexpr double alto_pie = 15.0;

protected:
    void header() override;
    void footer() override;
};
