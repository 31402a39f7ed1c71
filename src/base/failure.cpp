#include "base/failure.h"

QString currentFailureMessage() noexcept
{
    try {
        throw;
    } catch (const Failure &failure) {
        return failure.message();
    } catch (const std::exception &exception) {
        return QString::fromLocal8Bit(exception.what());
    } catch (...) {
    }
    return QString();
}
