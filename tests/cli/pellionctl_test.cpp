// integration tests: below
