#include "platform/clock.h"

namespace korimo::platform {
namespace {

QDate fixed; // invalid: the system clock

} // namespace

QDate today()
{
    return fixed.isValid() ? fixed : QDate::currentDate();
}

void setToday(const QDate& date)
{
    fixed = date;
}

} // namespace korimo::platform
