"""A SQL Server stand-in for tests: TDS 7.1 to 7.4 on loopback, answering from a table of expected
statements and from in-memory tables. tds_test_server.py beside this package runs it."""
