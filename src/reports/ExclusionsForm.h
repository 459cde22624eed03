#pragma once
// The exclusions form: a questionnaire listing every recipe typology and
// every ingredient the active recipes of the bank use, each beside an empty
// box, in four columns of an A4 page, for the patient to cross out what the
// diet must leave out.

#include "platform/dataset/DataSet.h"
#include "platform/report/ReportModel.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace db {
class Database;
}

namespace dietreport {

struct FilaExclusion
{
    std::optional<int> idIng; // none for a typology
    QString familia;
    QString ingrediente;
};

// The rows in print order: typologies (their group's name begins with "<")
// then ingredients, each group by name.
std::vector<FilaExclusion> FilasFormularioExclusiones(db::Database& bank, const std::function<QString(const QString&)>& traVM);

struct TextosExclusiones
{
    QString titulo = QStringLiteral("Formulario de  Exclusiones");
    QString instrucciones;
    QString textoDerecha; // the patient's name in capitals and today's long date
    QString centro;
    QString doctor;
    QString copyright;
};

class FormularioExclusiones
{
public:
    FormularioExclusiones(db::Database& bank, TextosExclusiones textos, std::function<QString(const QString&)> traVM);

    report::Report rpt;
    dataset::DataSet CdsExc;

    // Builds CdsExc and sets the title and instructions.
    void RptExclusionesBeginDoc();
    // The four variables of the header and footer; any other name is left alone.
    void RptExclusionesGetValue(const QString& name, QVariant& value) const;

private:
    db::Database& m_bank;
    TextosExclusiones m_textos;
    std::function<QString(const QString&)> m_traVM;
};

} // namespace dietreport
