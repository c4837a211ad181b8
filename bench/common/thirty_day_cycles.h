#pragma once

#include "data/connection.h"
#include "data/transaction.h"

#include <QString>

// Fills the open Korimo file with `cycles` cycles of 30 days, one after the other, a reading and a
// remark on every day: the file the restore and key-change benchmarks work on.
inline void addThirtyDayCycles(korimo::Connection& conn, int cycles)
{
    korimo::Transaction transaction(conn);
    for (int c = 1; c <= cycles; ++c) {
        conn.execute(QStringLiteral("insert into Comment (起始日期, 天数, 说明) values (%1, 30, 'c%2')")
                         .arg(20000 + c * 30)
                         .arg(c));
        QString sql = QStringLiteral("insert into Heat (编号, 序号, 日期, 体温, 备注) values ");
        for (int d = 1; d <= 30; ++d)
            sql += QStringLiteral("%1(%2, %3, %4, 36.5, '备注')")
                       .arg(d > 1 ? QStringLiteral(",") : QString())
                       .arg(c)
                       .arg(d)
                       .arg(20000 + c * 30 + d - 1);
        conn.execute(sql);
    }
    transaction.commit();
}
