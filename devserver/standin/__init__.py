"""Stand-in services for Orvane's tests and scripts/run (see ../README.md)."""
