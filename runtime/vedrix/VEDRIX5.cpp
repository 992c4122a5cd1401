// The shared state of the suite (built with the foundation).
