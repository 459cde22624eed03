#pragma once
// The content tree of the patient report (`TvwContenido`) without its
// widget: the entries in their fixed order, each with its kind, content code
// and three-valued state (1 included, 2 partly included, 3 excluded, 0 none
// yet), the style string that keeps the whole choice (`GetSetEstiloString`),
// the click rule and the parents' states that follow their children.
//
// Page-element entries carry the element's place in the page order as their
// code; the cover and the patient card both have code 0, so each entry also
// carries an explicit kind and the searches by code skip the cover.

#include "filepage/PageModel.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace patientreport {

enum class EntryKind {
    Cover,      // "Portada"
    Element,    // a section or element of the file page
    Fixed,      // basic data, reduced reports, body segments, control values, signature
    Evolutions, // "Evolutivos" (900): no key, follows its children
    Chart,      // 901 the current chart, 902 and up the saved chart styles
};

// Fixed content codes.
enum : int {
    CodeCover = 0,
    CodeValores = 600,
    CodeDatosBasicos = 700,
    CodeReducidoRiesgo = 702,
    CodeReducidoSegmental = 703,
    CodeReducidoComposicion = 704,
    CodeSegmentos = 706,
    CodeFirma = 800,
    CodeEvolutivos = 900,
    CodeEvolutivoActual = 901,
};

struct ContentEntry
{
    EntryKind kind = EntryKind::Fixed;
    int code = 0;
    QString caption;
    // The style string's key; empty for "Evolutivos".
    QString key;
    // The element's name for element entries.
    QString element;
    int parent = -1;
    int state = 0;
    bool expanded = false;
};

// The choice that the style string keeps beside the entries.
struct StyleControls
{
    QString titulo = QStringLiteral("Título Informe");
    bool incluirExplicaciones = true;
    bool evolutivosVertical = false;
};

// The page elements the tree reads: by name, their place in the page order
// (their code), label caption, "Título" line and availability.
class ElementIndex
{
public:
    ElementIndex() = default;
    explicit ElementIndex(const std::vector<PageElement>& elements) : m_elements(&elements) {}

    const PageElement* byName(const QString& name) const;
    const PageElement* byTabOrder(int n) const;
    int tabOrder(const QString& name) const;
    // The element's `available` flag; false for a missing element.
    bool available(const QString& name) const;
    // Visible on the page (laid out and shown).
    bool visible(const QString& name) const;
    // The elements whose names start with the prefix (any case), in page order.
    QStringList namesStartingWith(const QString& prefix) const;

private:
    const std::vector<PageElement>* m_elements = nullptr;
};

class ContentTree
{
public:
    std::vector<ContentEntry> entries;

    // `LlenarContenido`: the entries in their order; the cover, basic data,
    // body segments and the three reduced reports start included, the
    // eating-habits survey partly included, the others without a state.
    // `mmName` is the display name of "Masa Muscular Total".
    void Llenar(const ElementIndex& page, const QStringList& chartStyles, const QString& mmName,
                const std::function<QString(const QString&)>& tra);

    // `GetSetEstiloString` with True: the entries and controls from the
    // string; the derived keys are written into it.
    void ReadStyle(QString& estilo, StyleControls& controls);
    // `GetSetEstiloString` with False: the string rebuilt from the entries.
    QString WriteStyle(const StyleControls& controls) const;

    // A click on an entry: toggles it, its children follow, parents recomputed.
    void Click(int index);
    void RecomputeParents();

    // The entry of a code, searched from the second entry on; -1 when none.
    int findCode(int code) const;
    int findElement(const QString& name) const;
    // Chosen: the entry has a state below 3 (a state of 0 counts as chosen,
    // as in the tree, where "no state" is below 3).
    bool codeChosen(int code) const;
    int codeState(int code) const;
    bool elementChosen(const QString& name) const;
    int coverState() const { return entries.empty() ? 3 : entries.front().state; }
    std::vector<int> children(int index) const;
};

// The style key of a derived entry and the key it derives from.
// "PtAIC" from "PtAEC"; "PtMB", "PtEM" and "PtIndSarcopenia" from "PtTM".
void DeriveLaterKeys(QString& estilo);

} // namespace patientreport
