;; Start Epoch 1
write 5 14 0x700003ff         ; STRENG0.LIMITADDR = 0x700003ff
writefield 0 4 [14] 0x1       ; CLKCTRL.BGATES[14] DECUN0 = 1
poll 5 0 [31] 0x0 100         ; STRENG0.CTRL.RUNNING == 0
write 5 0 0x80818             ; STRENG0.CTRL = 0x80818: DIR=STR2BUS NOINC=1 NOBLK=1 SIZE0=8
write 5 3 [16:31] 0x8         ; STRENG0.FSIZE.HEIGHT = 8
burstwriteinc 5 1 0x1 0x2 pool_a(0x40) ; STRENG0.VERSION = 0x1: TYPE=1
                              ; STRENG0.ADDR = 0x2
                              ; STRENG0.FSIZE = pool_a(0x40)
burstwrite 30 3 0x1 0x10000   ; EPOCHCTRL.IRQ = 0x1: STATUS=1
                              ; EPOCHCTRL.IRQ = 0x10000: SM=1
write 31 500 0x1              ; unit 31 register 500 (not in the register map)
load 5 0 [0:3]                ; STRENG0.CTRL[0:3] EN..DIR
wfi 2 1000
stop 0x0
