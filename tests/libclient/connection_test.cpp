// Connection failures: filled in next.
