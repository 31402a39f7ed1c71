/*
 * Rethrows the exception being handled and catches it by type: Failure's message, fixed text for
 * exhausted memory, what(), else empty.
 */
#include "base/failure.h"

#include <new>

QString currentFailureMessage() noexcept
{
    try {
        throw;
    } catch (const Failure &failure) {
        return failure.message();
    } catch (const std::bad_alloc &) {
        return QStringLiteral("memoria esaurita");
    } catch (const std::exception &exception) {
        return QString::fromLocal8Bit(exception.what());
    } catch (...) {
    }
    return QString();
}
