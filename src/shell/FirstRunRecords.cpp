#include "shell/FirstRunRecords.h"

#include "core/RecordText.h"
#include "shell/FitnessPatterns.h"
#include "shell/RecordFacade.h"

FirstRunWrites EscribeRegistrosIniciales(RecordFacade& facade, const std::function<TDateTime()>& nowUtc,
                                         const std::function<void(const QString&)>& status,
                                         const std::function<void(const QString&)>& debugLine)
{
    auto say = [](const std::function<void(const QString&)>& f, const QString& s) {
        if (f)
            f(s);
    };
    FirstRunWrites done;
    if (GetRegDate(facade.GetReg(qint64(14000005)), QStringLiteral("Fecha")) == 0) {
        QString reg;
        SetRegDate(reg, QStringLiteral("Fecha"), nowUtc());
        done.creationDate = facade.PostReg(QStringLiteral("14000005"), reg);
    }
    say(debugLine, QStringLiteral("Graba fecha creacion"));
    // A header record holding only its table's name, written when missing.
    auto header = [&](qint64 id, const QString& tabla, const QString& splash) {
        if (!facade.GetReg(id).isEmpty())
            return false;
        say(status, splash);
        QString reg;
        SetRegStr(reg, QStringLiteral("Tabla"), tabla);
        return facade.PostReg(QString::number(id), reg);
    };
    done.citas = header(19000000, QStringLiteral("Citas"), QStringLiteral("Creating: Tabla Citas"));
    say(debugLine, QStringLiteral("Punto 2"));
    done.consultas = header(20000000, QStringLiteral("Consultas"), QStringLiteral("Creating: Consultas"));
    say(debugLine, QStringLiteral("Punto 3"));
    done.fitnessPatterns = AnadePatronesDeCaracteristicasFitnessTRV(facade, status);
    return done;
}
