#include "foodbank/OlderBanks.h"

#include "core/Errors.h"

namespace BankEditor {

QString ImportarBancoDe70EnLote(const QString& dataRoot, const QString& origen,
                                const std::function<void(const QString&)>& registrarParaSincro)
{
    Q_UNUSED(dataRoot);
    Q_UNUSED(registrarParaSincro);
    throw AppError(QStringLiteral("E3229: Version-7 banks cannot be read yet: ") + origen);
}

} // namespace BankEditor
