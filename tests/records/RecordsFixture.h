#pragma once

#include "datastore/Schema.h"
#include "platform/Clock.h"
#include "platform/Random.h"
#include "records/ClinicRecords.h"
#include "support/Seeding.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QTemporaryDir>
#include <deque>

namespace qarn::test {

// A fresh run directory with the database open and all tables made, a fixed clock
// (2024-03-05 09:07:03) and scripted random numbers; no windows, no application object.
class RecordsTest : public ::testing::Test {
protected:
    RecordsTest() : records(dir.path()) {
        QDir().mkpath(records.dataDirectory);
        QDir().mkpath(records.resourceDirectory);
        openDatabaseFile(records.database, records.dataDirectory + QStringLiteral("qarn_Case_data.db"));
        createMissingTables(records.database);
        setClockForTesting([] { return QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3)); });
        setRandomForTesting([this](int low, int high) {
            if (random.empty()) return low;
            const int value = random.front();
            random.pop_front();
            return qBound(low, value, high);
        });
    }
    ~RecordsTest() override {
        setClockForTesting(nullptr);
        setRandomForTesting(nullptr);
    }

    QTemporaryDir dir;
    ClinicRecords records;
    std::deque<int> random;
};

}  // namespace qarn::test
