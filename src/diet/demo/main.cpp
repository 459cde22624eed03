// Seeds the demo data root of the run command: the demo food bank from the
// converted composition tables and one patient with a saved diet, each only
// when it is missing.
//
//     q11-demo-seed <demo root> <folder of Estandar2022.rows>
#include "diet/DemoData.h"

#include "core/Errors.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    QTextStream err(stderr);
    if (args.size() != 3) {
        err << "usage: q11-demo-seed <demo root> <folder of " << DemoData::RowsFile << ">\n";
        return 2;
    }
    try {
        const DemoData::SeedResult hecho = DemoData::seedDemoRoot(args[1], args[2]);
        QTextStream out(stdout);
        if (hecho.bankCreated)
            out << "Demo bank written: Bancos/" << DemoData::BankName << "\n";
        if (hecho.patientCreated)
            out << "Demo patient and diet written: " << DemoData::DietPath << "\n";
    } catch (const AppError& e) {
        err << e.message() << "\n";
        return 1;
    }
    return 0;
}
