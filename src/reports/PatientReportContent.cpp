/*
 * Holds the choice of report contents as a flat vector in which a child names its parent by index,
 * and moves that choice to and from a style string. ContentTree::Llenar has to run first: it reads
 * names and captions from the page through ElementIndex and pushes the entries the other methods
 * work on. ReadStyle then overwrites their states from the string, Click changes them, and
 * WriteStyle turns them back into a string. After ReadStyle and Click, RecomputeParents brings the
 * parents in line with their children.
 */
#include "reports/PatientReportContent.h"

#include "core/RecordText.h"

#include <algorithm>

namespace patientreport {

namespace {

const char* const FichaHijos[] = {"PtFotoPaciente",    "PtDatosPersonales", "PtCaja",           "PtCitas",
                                  "PtAdjuntos",        "PtNotasPublicas",   "PtEncuestaHabitos", "PtEncuestaFitness",
                                  "PtCondicionesDieta", "PtMedicamentos"};

const char* const CompoHijos[] = {"PtCompo",  "PtEstado",          "PtBiva",         "PtImc",  "PtPorMG", "PtPorMLG",
                                  "PtMM3",    "PtMM",              "PtCalidadMuscular", "PtIndSarcopenia", "PtProteinas",
                                  "PtACT",    "PtAEC",             "PtAIC",          "PtAECACT", "PtRatioECMeBCMe",
                                  "PtMO",     "PtGV",              "PtTM",           "PtEM",   "PtMB",    "PtAF"};

const char* const SeccionesMedias[] = {"TiViScan", "TiPercentiles", "TiPlanDeObjetivos", "TiAntropometria", "TiRiesgo",
                                       "TiPlanDeEjercicios"};

// Turns a stored number into one of the three states: 7 becomes 3, and 0 or a negative number
// becomes 1. Since 0 would come out as included, ReadStyle replaces a missing state by 3 before it
// calls this.
int clampState(int state)
{
    return std::clamp(state, 1, 3);
}

// Older names of keys that the file page's quick reports still write.
QString aliasOf(const QString& key)
{
    if (key.compare(QStringLiteral("PtNotasPublicas"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("PtNotasG");
    return QString();
}

} // namespace

// Returns the first element whose name matches in any case, or null. The pointer leads into the
// page's own vector, which the index does not copy, so that vector must outlive it and must not
// grow while the pointer is in use.
const PageElement* ElementIndex::byName(const QString& name) const
{
    if (!m_elements)
        return nullptr;
    for (const PageElement& e : *m_elements)
        if (e.name.compare(name, Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}

// The reverse of tabOrder: the -1 that tabOrder gives for an unknown name ends in null here, not
// in an access outside the vector.
const PageElement* ElementIndex::byTabOrder(int n) const
{
    if (!m_elements || n < 0 || n >= int(m_elements->size()))
        return nullptr;
    return &(*m_elements)[size_t(n)];
}

int ElementIndex::tabOrder(const QString& name) const
{
    if (!m_elements)
        return -1;
    for (size_t i = 0; i < m_elements->size(); ++i)
        if ((*m_elements)[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

bool ElementIndex::available(const QString& name) const
{
    const PageElement* e = byName(name);
    return e && e->available;
}

bool ElementIndex::visible(const QString& name) const
{
    const PageElement* e = byName(name);
    return e && e->visible;
}

QStringList ElementIndex::namesStartingWith(const QString& prefix) const
{
    QStringList names;
    if (!m_elements)
        return names;
    for (const PageElement& e : *m_elements)
        if (e.name.startsWith(prefix, Qt::CaseInsensitive))
            names << e.name;
    return names;
}

void ContentTree::Llenar(const ElementIndex& page, const QStringList& chartStyles, const QString& mmName,
                         const std::function<QString(const QString&)>& tra)
{
    entries.clear();
    const auto t = [&](const char* s) { return tra ? tra(QString::fromUtf8(s)) : QString::fromUtf8(s); };
    // Gives back the index and not a reference, because a later push_back can move the entries in
    // memory. Parents are therefore kept as indexes too.
    auto add = [this](EntryKind kind, int code, const QString& caption, const QString& key, int parent, int state) {
        ContentEntry e;
        e.kind = kind;
        e.code = code;
        e.caption = caption;
        e.key = key;
        e.parent = parent;
        e.state = state;
        if (kind == EntryKind::Element)
            e.element = key;
        entries.push_back(e);
        return int(entries.size()) - 1;
    };
    // A name the page does not have still gets an entry, with code -1 and no caption of its own,
    // so the tree keeps its shape; ReadStyle and WriteStyle pass over it.
    auto addElement = [&](const char* name, int parent, bool header, int state = 0) {
        const QString n = QString::fromUtf8(name);
        const PageElement* e = page.byName(n);
        const int code = page.tabOrder(n);
        QString caption;
        if (e)
            caption = header ? e->caption : e->value(QStringLiteral("Título"));
        if (caption.isEmpty() && e)
            caption = e->label.value(0);
        if (tra)
            caption = tra(caption);
        // When the element is found, its own spelling of the name becomes the key, so the style
        // string follows the page's upper and lower case.
        return add(EntryKind::Element, code, caption, e ? e->name : n, parent, state);
    };

    add(EntryKind::Cover, CodeCover, t("Portada"), QStringLiteral("CbxPortada"), -1, 1);
    const int ficha = addElement("TiFichaPaciente", -1, true);
    for (const char* hijo : FichaHijos)
        addElement(hijo, ficha, false, QString::fromUtf8(hijo) == QStringLiteral("PtEncuestaHabitos") ? 2 : 0);
    add(EntryKind::Fixed, CodeDatosBasicos, t("Datos Básicos"), QStringLiteral("CbxMF"), -1, 1);
    addElement("TiControlDePeso", -1, true);
    addElement("TiCalorimetría", -1, true);
    const int compo = addElement("TitCC1", -1, true);
    for (const char* hijo : CompoHijos) {
        const int i = addElement(hijo, compo, false);
        // This name is set after addElement has translated the caption, so mmName is shown as it
        // is given.
        if (QString::fromUtf8(hijo) == QStringLiteral("PtMM3") && !mmName.isEmpty())
            entries[size_t(i)].caption = mmName;
    }
    addElement("TiCCS", -1, true);
    add(EntryKind::Fixed, CodeSegmentos, t("Segmentos Corporales"), QStringLiteral("MdSegmentalHomo"), -1, 1);
    for (const char* s : SeccionesMedias)
        addElement(s, -1, true);
    {
        const PageElement* e = page.byName(QStringLiteral("TiValoresDeControl"));
        add(EntryKind::Fixed, CodeValores, e ? (tra ? tra(e->caption) : e->caption) : t("Valores de Control"),
            QStringLiteral("CbxValores"), -1, 0);
    }
    add(EntryKind::Fixed, CodeFirma, t("Firma"), QStringLiteral("CbxFirma"), -1, 0);
    addElement("TiTablaDeDatos", -1, true);
    const int evo = add(EntryKind::Evolutions, CodeEvolutivos, t("Evolutivos"), QString(), -1, 0);
    entries[size_t(evo)].expanded = true;
    const QString actual = QStringLiteral("<") + t("Actual") + QStringLiteral(">");
    add(EntryKind::Chart, CodeEvolutivoActual, actual, QStringLiteral("Evolutivo_") + actual, evo, 0);
    // Empty style names take no code: with styles A, empty, B, the codes are 902 for A and 903 for
    // B.
    int code = CodeEvolutivoActual + 1;
    for (const QString& style : chartStyles) {
        if (style.isEmpty())
            continue;
        add(EntryKind::Chart, code++, style, QStringLiteral("Evolutivo_") + style, evo, 0);
    }
    add(EntryKind::Fixed, CodeReducidoComposicion, t("Informe Reducido de Composición Corporal"),
        QStringLiteral("CbxMCCtarvex"), -1, 1);
    add(EntryKind::Fixed, CodeReducidoSegmental, t("Informe Reducido de Composición Corporal Segmental"),
        QStringLiteral("CbxMCCS"), -1, 1);
    add(EntryKind::Fixed, CodeReducidoRiesgo, t("Informe Reducido de Riesgo de Salud"), QStringLiteral("CbxMRCV"), -1, 1);
}

// Fills a key only where the string has none or holds 0, so a choice already stored is kept. A
// source of 3 or a missing source gives 3, while 1 or 2 gives 1: with PtTM at 2, a missing PtMB
// becomes 1.
void DeriveLaterKeys(QString& estilo)
{
    struct Derived
    {
        const char* key;
        const char* from;
    };
    static const Derived derived[] = {
        {"PtAIC", "PtAEC"}, {"PtMB", "PtTM"}, {"PtEM", "PtTM"}, {"PtIndSarcopenia", "PtTM"}};
    for (const Derived& d : derived) {
        const QString key = QString::fromUtf8(d.key);
        if (GetRegInt(estilo, key, 0) != 0)
            continue;
        const int from = GetRegInt(estilo, QString::fromUtf8(d.from), 3);
        SetRegStr(estilo, key, from == 3 ? QStringLiteral("3") : QStringLiteral("1"));
    }
}

void ContentTree::ReadStyle(QString& estilo, StyleControls& controls)
{
    // An unfilled tree has no cover entry to reach with front(), so the string and the controls
    // stay as they are.
    if (entries.empty())
        return;
    DeriveLaterKeys(estilo);
    entries.front().state = clampState(GetRegInt(estilo, QStringLiteral("CbxPortada"), 3));
    for (size_t i = 1; i < entries.size(); ++i) {
        ContentEntry& e = entries[i];
        if (e.kind == EntryKind::Evolutions)
            continue;
        if (e.kind == EntryKind::Element && e.code < 0)
            continue; // no element of that name on the page
        int state = GetRegInt(estilo, e.key, 0);
        // 0 means that the key is absent, so the older name is tried next. If that is absent too,
        // the entry is excluded by the 3 below.
        if (state == 0) {
            const QString alias = aliasOf(e.key);
            if (!alias.isEmpty())
                state = GetRegInt(estilo, alias, 0);
        }
        e.state = clampState(state == 0 ? 3 : state);
    }
    controls.evolutivosVertical = GetRegBool(estilo, QStringLiteral("BtnCbxEvolutivosVertical"), false);
    controls.incluirExplicaciones = GetRegBool(estilo, QStringLiteral("BtnCbxIncluirExplicaciones"), true);
    controls.titulo = GetRegStr(estilo, QStringLiteral("TxtTitulo"), QStringLiteral("Título Informe"));
    // The states read for parents are only provisional: a parent with children gets its state from
    // them here.
    RecomputeParents();
}

QString ContentTree::WriteStyle(const StyleControls& controls) const
{
    QString estilo;
    for (size_t i = 0; i < entries.size(); ++i) {
        const ContentEntry& e = entries[i];
        if (e.kind == EntryKind::Evolutions || e.key.isEmpty())
            continue;
        if (e.kind == EntryKind::Element && e.code < 0)
            continue;
        // An entry without a state is written as 3, the value ReadStyle also gives to a missing
        // key, so it comes back as excluded.
        SetRegStr(estilo, e.key, QString::number(e.state == 0 ? 3 : e.state));
    }
    SetRegStr(estilo, QStringLiteral("BtnCbxEvolutivosVertical"),
              controls.evolutivosVertical ? QStringLiteral("True") : QStringLiteral("False"));
    SetRegStr(estilo, QStringLiteral("BtnCbxIncluirExplicaciones"),
              controls.incluirExplicaciones ? QStringLiteral("True") : QStringLiteral("False"));
    SetRegStr(estilo, QStringLiteral("TxtTitulo"), controls.titulo);
    return estilo;
}

std::vector<int> ContentTree::children(int index) const
{
    std::vector<int> out;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].parent == index)
            out.push_back(int(i));
    return out;
}

// One pass is enough because Llenar builds two levels only. Children with 1, 1 and 3 give the
// parent 2 and open it; children that still have state 0 also give 2, as they are neither all 1
// nor all 3.
void ContentTree::RecomputeParents()
{
    for (size_t i = 1; i < entries.size(); ++i) {
        const std::vector<int> kids = children(int(i));
        // Without children both flags below would stay true and the entry would be forced to 1, so
        // such an entry keeps its own state.
        if (kids.empty())
            continue;
        bool all1 = true;
        bool all3 = true;
        for (int k : kids) {
            all1 = all1 && entries[size_t(k)].state == 1;
            all3 = all3 && entries[size_t(k)].state == 3;
        }
        ContentEntry& p = entries[i];
        if (all1) {
            p.state = 1;
        } else if (all3) {
            p.state = 3;
        } else {
            p.state = 2;
            p.expanded = true;
        }
    }
}

void ContentTree::Click(int index)
{
    if (index < 0 || index >= int(entries.size()))
        return;
    ContentEntry& e = entries[size_t(index)];
    // Only a fully included entry is switched off; 0, 2 and 3 go to 1, so a click on a partly
    // included parent includes all its children.
    e.state = e.state == 1 ? 3 : 1;
    const int state = e.state;
    for (int k : children(index))
        entries[size_t(k)].state = state;
    RecomputeParents();
}

int ContentTree::findCode(int code) const
{
    for (size_t i = 1; i < entries.size(); ++i)
        if (entries[i].code == code)
            return int(i);
    return -1;
}

int ContentTree::findElement(const QString& name) const
{
    for (size_t i = 1; i < entries.size(); ++i)
        if (entries[i].kind == EntryKind::Element && entries[i].element.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

int ContentTree::codeState(int code) const
{
    const int i = findCode(code);
    return i < 0 ? 3 : entries[size_t(i)].state;
}

bool ContentTree::codeChosen(int code) const
{
    const int i = findCode(code);
    return i >= 0 && entries[size_t(i)].state < 3;
}

bool ContentTree::elementChosen(const QString& name) const
{
    const int i = findElement(name);
    return i >= 0 && entries[size_t(i)].state < 3;
}

} // namespace patientreport
