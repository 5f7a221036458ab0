#!/usr/bin/python3
"""A SQL Server stand-in for tests that talk to "SQL Server" through a real driver (FreeTDS over
unixODBC). It speaks TDS 7.1 to 7.4 on 127.0.0.1, prints one line "port N" once it listens, and
serves until SIGTERM or SIGINT or until its standard input closes. Standard library only.

    tds_test_server.py [--port N] [--login sa --password TEXT] [--database orvalis] [--databases NAMES]
                       [--tds-version 7.1|7.2|7.3|7.4] [--product-version 16.0.1000.6]
                       [--collation cp1252|utf8] [--require-encryption] [--windows-only] [--silent]
                       [--schema FILE] [--data FILE] [--expect FILE] [--log FILE]

A wrong login or password gets error 18456 and the connection ends. A Windows login (an SSPI
token instead of a user; FreeTDS makes one through GSS-API, tds/windows_login.py stands in for
Kerberos) is taken as the client's Windows account without checking the token. --windows-only
refuses SQL Server logins as a server in Windows authentication mode does, until a restart after a
rule with "login_mode": 2 (which stands for LoginMode written into the registry). --require-encryption answers
that encryption is required, and since this server cannot encrypt, every client fails to log on;
without it the server says it cannot encrypt, and a client that insists refuses by itself.
--silent accepts connections and reads, but never answers. --database is the database of a login
that names none; every name is taken and all logins share one set of tables, unless --databases
lists the server's databases besides master (comma-separated, "" for none): then each has tables
of its own (--schema and --data fill the listed ones), a login into another fails with 4060 and
18456, CREATE DATABASE adds one (1801 for one that exists), SELECT ... FROM
master.dbo.sysdatabases lists them, CREATE TABLE, INDEX and VIEW run over the wire, a name that is
neither a table nor a view is error 208, and named columns selected from a view come back as text,
without rows. VARCHAR data goes on the wire in the
collation's code page (Windows-1252, or UTF-8 with --collation utf8), NVARCHAR as UTF-16; text
the code page lacks becomes '?' on its way into a VARCHAR, as SQL Server converts it.

Each request is answered by the first of:
1. The expected statements (--expect FILE, a JSON array, and {"expect": [...]} on standard input,
   newer ones first). A rule names the statement's text exactly ("text", surrounding blanks aside)
   or by a regular expression searched in it ("match"); "params": [values] also requires those
   parameter values (numbers by value, so "12.3456" names money 12.3456; datetimes as
   "YYYY-MM-DD HH:MM:SS.mmm"); "times": n lets it answer n times. Its answer:
     "columns": [{"name": "Id", "type": "int", "nullable": true}], "rows": [[1], [null]]
         with types int, bigint, smallint, tinyint, bit, varchar(n|max), nvarchar(n|max),
         datetime, money, decimal(p,s), numeric(p,s), float; money and decimals as strings
         to stay exact, datetimes as "YYYY-MM-DD HH:MM:SS.mmm";
     "count": n                   rows affected, without a result set;
     "errors": [{"number": 2627, "class": 14, "state": 1, "message": "..."}], "infos": [...]
                                  errors first, then informational messages (class 0 to 10);
     "results": [{...}, {...}]    several result sets, each as above;
     "return_status": n, "delay": seconds (an attention cancels the wait), "silent": true
     (never answered; only an attention ends it), "deaf": true (never answered, the attention
     neither: only the client's going ends it), "drop": true (the connection is closed),
     "restart": seconds (the server goes away as a stopping SQL Server does: every connection
     closed, the port refusing new ones; it listens on the same port again after that long),
     "login_mode": 1 or 2 (the server comes back from its next restart in Windows authentication
     or mixed mode), besides the answer.
2. With --schema, the statements the console runs on its own tables, on in-memory tables: SELECT
   of columns, * or COUNT(*) (optionally WHERE, comparisons joined by AND, and ORDER BY),
   INSERT ... VALUES or DEFAULT VALUES with an optional "; SELECT SCOPE_IDENTITY()", UPDATE and
   DELETE with WHERE, SET IDENTITY_INSERT, as SQL Server enforces them: 2627 and 3621 for a duplicate key, 515 for NULL, 8152 for text too
   long, 8115 for numbers out of range, 544 for an identity given, 547 for a foreign key. --data
   runs INSERT statements after the schema; scripts are batches separated by GO lines. Views
   and the console's composed queries are not run here: tests give them as rules.
3. Anything else is an unexpected statement: error 50000 "Unexpected statement: <text>", logged
   with "unexpected": true. Server cursors (sp_cursoropen and the like) are refused the same way.

Built in, without rules: SELECT @@TRANCOUNT, @@VERSION, @@SPID, @@IDENTITY, SCOPE_IDENTITY(),
DB_NAME(), OBJECT_ID('[dbo.]name') of a table or view (as in IF OBJECT_ID(...) IS NULL CREATE TABLE), GETDATE(), SERVERPROPERTY('ProductVersion') (the --product-version text), 'MachineName'
(this machine's name, as Windows and Wine give it), 'InstanceName' (NULL, a default instance),
'IsIntegratedSecurityOnly' (1 in Windows authentication mode), 'Edition' and 'ProductLevel', literals,
CAST and CONVERT of them, and the code page probe
    SELECT CAST(COLLATIONPROPERTY(CAST(DATABASEPROPERTYEX(DB_NAME(), 'Collation') AS nvarchar(128)), 'CodePage') AS int)
(1252, or 65001 with --collation utf8), and sp_datatype_info[_100] for the types above (drivers
read from it how precisely to send times). Transactions as FreeTDS makes them: Transaction
Manager requests from TDS 7.2 on; on 7.1 the texts BEGIN TRANSACTION and
IF @@TRANCOUNT > 0 COMMIT|ROLLBACK [BEGIN TRANSACTION]; also COMMIT, ROLLBACK and
SET IMPLICIT_TRANSACTIONS ON|OFF, all with real undo on the in-memory tables. While one
connection's transaction has touched the tables, the others wait for it, as for its locks.
Any other SET statement is accepted. A prepared statement (sp_prepare) is described by the
columns of its rule or table without running it.

Standard input takes one JSON object a line, each answered by "ok" or "error: ..." on standard
output: {"expect": [rules]}, {"clear": true} (drops every rule), {"clear_log": true}, and
{"objects": "database"}, answered by "objects {"tables": {name: [[column, type, nullable,
identity], ...]}, "views": [names]}" instead.

--log FILE appends one JSON object a line per request, written before its answer is sent:
{"kind": "login"|"batch"|"rpc"|"transaction"|"attention", "text": ..., "rpc": "sp_executesql",
 "params": [{"name": "@P1", "type": "nvarchar(4000)", "value": ...}], "unexpected": bool,
 "error": number or null, "rows": n or null, "count": n or null}; a rule that delays, stays
silent or deaf, drops the connection or restarts the server adds
"answer": "cancelled"|"silent"|"deaf"|"dropped"|"restarted". Rules that hold an answer (silent,
deaf) or drop the connection also apply to Transaction Manager requests, by their logged texts ("begin", "commit, begin",
"rollback"...).
"""

import sys

from tds.server import main

if __name__ == "__main__":
    sys.exit(main())
