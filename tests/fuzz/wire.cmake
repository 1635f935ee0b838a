# The net plugin's packet decoder fed arbitrary bytes as a received packet.
tarrow_add_fuzzer(wire SOURCES fuzz_wire.cpp LIBS net_logic)
