// SPDX-License-Identifier: MIT
#include "history/history_schema.h"

// A reading's row is about 21 bytes on disk: its key packs the time on the timeline (UTC ms) with
// the meter's id in the low 6 bits, so the table is one b-tree filled in time order.
const char* const kHistorySchemaSql = R"sql(
CREATE TABLE meter (
    id INTEGER PRIMARY KEY CHECK (id BETWEEN 1 AND 63),
    name TEXT NOT NULL,
    device TEXT NOT NULL,
    UNIQUE (name, device)
);
CREATE TABLE reading (
    k INTEGER PRIMARY KEY,
    v INTEGER NOT NULL,
    i INTEGER,
    f INTEGER NOT NULL
);
CREATE TABLE clock_step (
    meter INTEGER NOT NULL,
    t INTEGER NOT NULL,
    skew INTEGER NOT NULL,
    PRIMARY KEY (meter, t)
) WITHOUT ROWID;
CREATE TABLE event (
    id INTEGER PRIMARY KEY,
    meter INTEGER NOT NULL,
    t INTEGER NOT NULL,
    utc_ms INTEGER NOT NULL,
    kind TEXT NOT NULL,
    detail TEXT NOT NULL
);
CREATE INDEX event_time ON event (meter, t);
CREATE TABLE tier (
    span INTEGER NOT NULL,
    meter INTEGER NOT NULL,
    t INTEGER NOT NULL,
    v_n INTEGER NOT NULL,
    v_min INTEGER,
    v_max INTEGER,
    v_sum INTEGER NOT NULL,
    i_n INTEGER NOT NULL,
    i_min INTEGER,
    i_max INTEGER,
    i_sum INTEGER NOT NULL,
    PRIMARY KEY (span, meter, t)
) WITHOUT ROWID;
CREATE VIEW readings AS
SELECT x.k, x.t,
       x.t + coalesce((SELECT s.skew FROM clock_step s
                       WHERE s.meter = x.meter AND s.t <= x.t
                       ORDER BY s.t DESC LIMIT 1), 0) AS utc_ms,
       x.meter, m.name AS meter_name, m.device,
       x.v AS voltage_mv, x.v / 1000.0 AS voltage_v,
       CASE x.f & 3 WHEN 1 THEN '+' WHEN 2 THEN '-' ELSE '~' END AS voltage_mark,
       x.i * CASE WHEN (x.f >> 4) & 1 THEN (CASE WHEN x.cc < 2 THEN 10 ELSE 100 END)
                  ELSE (CASE WHEN x.cc < 2 THEN 1 ELSE 10 END) END AS current_10ua,
       x.i * CASE WHEN (x.f >> 4) & 1 THEN (CASE WHEN x.cc < 2 THEN 10 ELSE 100 END)
                  ELSE (CASE WHEN x.cc < 2 THEN 1 ELSE 10 END) END / 100000.0 AS current_a,
       CASE (x.f >> 2) & 3 WHEN 1 THEN '+' WHEN 2 THEN '-' ELSE '~' END AS current_mark,
       char((x.vc + 65) & 255) AS voltage_range,
       char((x.cc + 65) & 255) AS current_range,
       CASE WHEN (x.f >> 4) & 1 THEN 'high' ELSE 'low' END AS input,
       (x.f >> 5) & 1 AS calibrated
FROM (SELECT k, k >> 6 AS t, k & 63 AS meter, v, i, f,
             ((f >> 6) & 7) | (((f >> 11) & 31) << 3) AS vc,
             ((f >> 9) & 3) | (((f >> 16) & 63) << 2) AS cc
      FROM reading) x
JOIN meter m ON m.id = x.meter;
)sql";

// A new store is made with both texts, so that it and a migrated one are alike.
const char* const kHistoryMigrationSql1To2 = R"sql(
CREATE TABLE alarm_event (
    id INTEGER PRIMARY KEY,
    meter INTEGER NOT NULL,
    t INTEGER NOT NULL,
    utc_ms INTEGER NOT NULL,
    kind TEXT NOT NULL,
    channel TEXT NOT NULL,
    side TEXT NOT NULL,
    limit_value REAL NOT NULL,
    value REAL NOT NULL,
    unit TEXT NOT NULL
);
CREATE INDEX alarm_event_time ON alarm_event (meter, t);
CREATE TABLE energy_total (
    meter INTEGER PRIMARY KEY,
    utc_ms INTEGER NOT NULL,
    charge_ah REAL NOT NULL,
    energy_wh REAL NOT NULL,
    energy_vah REAL NOT NULL,
    run_ms INTEGER NOT NULL,
    readings INTEGER NOT NULL
);
)sql";

// Watts and volt-amperes never share a sum: a bucket may hold both where a mark changed.
const char* const kHistoryMigrationSql2To3 = R"sql(
ALTER TABLE tier ADD COLUMN w_n INTEGER NOT NULL DEFAULT 0;
ALTER TABLE tier ADD COLUMN w_min REAL;
ALTER TABLE tier ADD COLUMN w_max REAL;
ALTER TABLE tier ADD COLUMN w_sum REAL NOT NULL DEFAULT 0;
ALTER TABLE tier ADD COLUMN va_n INTEGER NOT NULL DEFAULT 0;
ALTER TABLE tier ADD COLUMN va_min REAL;
ALTER TABLE tier ADD COLUMN va_max REAL;
ALTER TABLE tier ADD COLUMN va_sum REAL NOT NULL DEFAULT 0;
)sql";
