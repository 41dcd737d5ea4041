// node bench/duckdb-query.mjs DUCKDB_NODE_DIR FILE THREADS QUERY
// The DuckDB reference of the SQL comparison: reads FILE (CSV) as the view "data" and runs QUERY
// with THREADS threads, printing the rows as JSON lines. @duckdb/node-api is loaded from
// DUCKDB_NODE_DIR (a folder where it was installed with npm, outside the repository).
import { createRequire } from 'node:module';
import path from 'node:path';

const [duckDir, file, threads, query] = process.argv.slice(2);
const require = createRequire(path.join(path.resolve(duckDir), 'package.json'));
const { DuckDBInstance } = require('@duckdb/node-api');

const instance = await DuckDBInstance.create(':memory:', { threads: String(threads) });
const connection = await instance.connect();
const quoted = file.replaceAll("'", "''");
await connection.run(`CREATE VIEW data AS SELECT * FROM read_csv('${quoted}', header = true)`);
const reader = await connection.runAndReadAll(query);
for (const row of reader.getRowsJson()) process.stdout.write(JSON.stringify(row) + '\n');
