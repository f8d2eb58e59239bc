CREATE TABLE [CALENDARIO] (
[ID_CALENDARIO] COUNTER PRIMARY KEY,
[Comienzo] DATETIME,
[Fin] DATETIME,
[Asunto] VARCHAR(255),
[Ubicacion] VARCHAR(255),
[Mensaje] MEMO,
[Estado] INTEGER,
[Color] INTEGER,
[Tipo] INTEGER,
[Opciones] INTEGER,
[ParentID] INTEGER,
[RecurrenciaIndex] INTEGER,
[RecurrenciaInfo] MEMO,
[AvisoFecha] DATETIME,
[AvisoMinutos] INTEGER,
[AvisosRecursos] MEMO,
[ID_RECURSOS] INTEGER,
[ActualComienzo] DATETIME,
[ActualFin] DATETIME,
[TareaCompletadaCampo] INTEGER,
[TareaIndiceCampo] INTEGER,
[TareaEnlacesCampo] MEMO,
[TareaEstadoCampo] INTEGER,
[Tabla] VARCHAR(64),
[Clave] VARCHAR(32),
[Campo] VARCHAR(40),
[SyncID] VARCHAR(64),
[LastModificationTime] DATETIME,
[IdUsuario] VARCHAR(20));
CREATE INDEX [IX_CALENDARIO_Comienzo] ON [CALENDARIO] ([Comienzo]);
CREATE INDEX [IX_CALENDARIO_ParentID] ON [CALENDARIO] ([ParentID]);
CREATE INDEX [IX_CALENDARIO_Campo] ON [CALENDARIO] ([Campo]);
CREATE INDEX [IX_CALENDARIO_Tabla_Clave] ON [CALENDARIO] ([Tabla], [Clave]);
CREATE INDEX [IX_CALENDARIO_IdUsuario] ON [CALENDARIO] ([IdUsuario]);
