;; Start Epoch 1
write 5 14 0x700003ff
writefield 0 4 [14] 0x1
poll 5 0 [31] 0x0 100
write 5 0 0x80818
write 5 3 [16:31] 0x8
burstwriteinc 5 1 0x1 0x2 pool_a(0x40)
burstwrite 30 3 0x1 0x10000
write 31 500 0x1
load 5 0 [0:3]
wfi 2 1000
stop 0x0
