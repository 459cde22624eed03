// Seeds the demo data root of the run command: the demo food bank from the
// converted composition tables, the demo patients with some months of visits,
// and the first patient's saved diet, each only when it is missing; with the
// program's settings file given, the demo practice's details too.
//
//     q11-demo-seed <demo root> <folder of Estandar2022.rows> [<settings file>]
#include "diet/DemoData.h"

#include "core/DateText.h"
#include "core/Errors.h"
#include "patients/DemoPatients.h"

#include <QCoreApplication>
#include <QTextStream>

#include <sys/stat.h>

int main(int argc, char** argv)
{
    // The demo root's files are its owner's only, as the program makes them.
    ::umask(077);
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    QTextStream err(stderr);
    if (args.size() != 3 && args.size() != 4) {
        err << "usage: q11-demo-seed <demo root> <folder of " << DemoData::RowsFile << "> [<settings file>]\n";
        return 2;
    }
    try {
        QStringList pacientes;
        const DemoData::SeedResult hecho =
            DemoData::seedDemoRoot(args[1], args[2],
                                   [&](RecordFacade& facade, DataFolderFilesHook& files,
                                       const std::function<void(const QString&)>& alongside) {
                                       pacientes = DemoPatients::Seed(facade, &files, Today(), alongside);
                                   });
        if (args.size() == 4)
            DemoData::writePracticeDetails(args[3]);
        QTextStream out(stdout);
        if (!pacientes.isEmpty())
            out << "Demo patients written: " << pacientes.join(u' ') << "\n";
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
